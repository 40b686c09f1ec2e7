#include "ui/common/flat_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

using namespace clavora;

namespace {

const QColor SURFACE("#16213e");
const QColor SURFACE2("#0f3460");
const QColor TEXT("#eaeaea");
const QColor ACCENT("#22c55e");
const QColor ERROR_RED("#ff6b6b");

// A window with the button on the left and an empty area on the right, so the pointer has
// somewhere to go when it leaves the button. Mouse events go to the window, through Qt's own
// dispatch (grabs, enter and leave), as they would from a real mouse.
struct Host {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    FlatButton* button = nullptr;
    QWidget* elsewhere = nullptr;
    int clicks = 0;

    explicit Host(FlatButtonOptions options)
    {
        if (!options.command)
            options.command = [this] { ++clicks; };
        // A full block shows the text colour as solid pixels, so the grab can be read.
        if (options.text.isEmpty())
            options.text = QStringLiteral("████");
        auto* row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
        button = new FlatButton(window.get(), options);
        button->setFixedSize(160, 60);
        elsewhere = new QWidget(window.get());
        elsewhere->setFixedSize(160, 60);
        row->addWidget(button);
        row->addWidget(elsewhere);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Start with the pointer away from the button.
        move_to(elsewhere);
    }

    QWindow* handle() const { return window->windowHandle(); }
    QPoint centre_of(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }

    void move_to(QWidget* w) { QTest::mouseMove(handle(), centre_of(w)); }
    void press_on(QWidget* w) { QTest::mousePress(handle(), Qt::LeftButton, {}, centre_of(w)); }
    void release_on(QWidget* w) { QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre_of(w)); }
    void click() { QTest::mouseClick(handle(), Qt::LeftButton, {}, centre_of(button)); }
};

// What the button shows on screen: its background at a corner, and whether any pixel of the
// text carries the expected text colour.
void expect_shown(FlatButton* button, const QColor& bg, const QColor& fg)
{
    QCOMPARE(button->shown_background(), bg);
    QCOMPARE(button->shown_foreground(), fg);
    const QImage img = button->grab().toImage();
    QCOMPARE(QColor(img.pixel(1, 1)), bg);
    bool text_seen = false;
    for (int y = 0; y < img.height() && !text_seen; ++y)
        for (int x = 0; x < img.width() && !text_seen; ++x)
            text_seen = QColor(img.pixel(x, y)) == fg;
    QVERIFY2(text_seen, qPrintable(QStringLiteral("no pixel in %1").arg(fg.name())));
}

} // namespace

class TestFlatButton : public QObject {
    Q_OBJECT
private slots:
    void click_runs_command_once()
    {
        Host h({});
        h.click();
        QCOMPARE(h.clicks, 1);
    }

    void double_click_runs_command_twice()
    {
        Host h({});
        QTest::mouseDClick(h.handle(), Qt::LeftButton, {}, h.centre_of(h.button));
        QCOMPARE(h.clicks, 2);
    }

    void press_inside_release_outside_cancels_the_click()
    {
        Host h({.bg = SURFACE, .fg = TEXT, .activebackground = SURFACE2, .activeforeground = ACCENT});
        h.move_to(h.button);
        h.press_on(h.button);
        QTest::mouseMove(h.handle(), h.centre_of(h.elsewhere));
        // The pointer left while the button was held: the resting look is back at once.
        expect_shown(h.button, SURFACE, TEXT);
        h.release_on(h.elsewhere);
        QCOMPARE(h.clicks, 0);
        expect_shown(h.button, SURFACE, TEXT);
    }

    void leaving_and_coming_back_while_held_does_not_click()
    {
        Host h({});
        h.press_on(h.button);
        QTest::mouseMove(h.handle(), h.centre_of(h.elsewhere));
        QTest::mouseMove(h.handle(), h.centre_of(h.button));
        h.release_on(h.button);
        QCOMPARE(h.clicks, 0);
        // The next plain click works again.
        h.click();
        QCOMPARE(h.clicks, 1);
    }

    void press_outside_release_on_button_does_not_click()
    {
        Host h({});
        h.press_on(h.elsewhere);
        QTest::mouseMove(h.handle(), h.centre_of(h.button));
        h.release_on(h.button);
        QCOMPARE(h.clicks, 0);
        // Even a release delivered straight to the button finds no press of its own.
        QTest::mouseRelease(h.button, Qt::LeftButton, {}, h.button->rect().center());
        QCOMPARE(h.clicks, 0);
    }

    void only_the_left_button_clicks()
    {
        Host h({});
        QTest::mouseClick(h.handle(), Qt::RightButton, {}, h.centre_of(h.button));
        QTest::mouseClick(h.handle(), Qt::MiddleButton, {}, h.centre_of(h.button));
        QCOMPARE(h.clicks, 0);
    }

    void hover_shows_active_colours_and_leaving_restores_exactly()
    {
        Host h({.bg = SURFACE, .fg = TEXT, .activebackground = SURFACE2, .activeforeground = ACCENT});
        expect_shown(h.button, SURFACE, TEXT);
        for (int round = 0; round < 2; ++round) {
            h.move_to(h.button);
            expect_shown(h.button, SURFACE2, ACCENT);
            h.move_to(h.elsewhere);
            expect_shown(h.button, SURFACE, TEXT);
        }
    }

    void defaults_are_surface_and_text_without_hover_change()
    {
        Host h({});
        expect_shown(h.button, SURFACE, TEXT);
        h.move_to(h.button);
        expect_shown(h.button, SURFACE, TEXT);
    }

    void bg_only_shows_no_change_on_hover()
    {
        Host h({.bg = ERROR_RED});
        h.move_to(h.button);
        expect_shown(h.button, ERROR_RED, TEXT);
    }

    void recolouring_keeps_construction_colours_for_hover()
    {
        Host h({.bg = SURFACE2});
        h.button->config({.bg = ACCENT});
        expect_shown(h.button, ACCENT, TEXT);
        h.move_to(h.button);
        expect_shown(h.button, SURFACE2, TEXT);
        h.move_to(h.elsewhere);
        expect_shown(h.button, ACCENT, TEXT);
    }

    void recolouring_under_the_pointer_shows_at_once_and_hover_returns_on_next_entry()
    {
        Host h({.bg = SURFACE, .fg = TEXT, .activebackground = SURFACE2, .activeforeground = ACCENT});
        h.move_to(h.button);
        h.button->configure({.bg = ERROR_RED, .fg = SURFACE});
        expect_shown(h.button, ERROR_RED, SURFACE);
        h.move_to(h.elsewhere);
        h.move_to(h.button);
        expect_shown(h.button, SURFACE2, ACCENT);
    }

    void config_option_precedence_and_absent_options()
    {
        Host h({.bg = SURFACE, .fg = TEXT});
        // bg beats background, fg beats foreground.
        h.button->config({.bg = ACCENT, .background = ERROR_RED, .fg = SURFACE, .foreground = SURFACE2});
        expect_shown(h.button, ACCENT, SURFACE);
        // The long names alone work too.
        h.button->config({.background = SURFACE2, .foreground = TEXT});
        expect_shown(h.button, SURFACE2, TEXT);
        // Nothing given changes nothing, the command included.
        h.button->config({});
        expect_shown(h.button, SURFACE2, TEXT);
        h.click();
        QCOMPARE(h.clicks, 1);
        // New hover colours wait for the next hover.
        h.move_to(h.elsewhere);
        h.button->config({.activebackground = ERROR_RED, .activeforeground = ACCENT});
        expect_shown(h.button, SURFACE2, TEXT);
        h.move_to(h.button);
        expect_shown(h.button, ERROR_RED, ACCENT);
    }

    void config_changes_text_font_and_command()
    {
        Host h({});
        QFont big = h.button->label->font();
        big.setPointSize(31);
        int other = 0;
        h.button->config({.text = QStringLiteral("Leçons"), .font = big, .command = [&] { ++other; }});
        QCOMPARE(h.button->text(), QStringLiteral("Leçons"));
        QCOMPARE(h.button->label->font().pointSize(), 31);
        h.click();
        QCOMPARE(h.clicks, 0);
        QCOMPARE(other, 1);
    }

    void command_may_replace_itself()
    {
        // A pause button swaps its own command from inside that command.
        Host h({});
        QStringList log;
        std::function<void()> pause;
        std::function<void()> resume;
        auto* button = h.button;
        // Each uses its own captured state after the swap, as a real handler would; that
        // state must still be alive then (the sanitizer build checks).
        pause = [&log, &resume, button, tag = QStringLiteral("pause")] {
            button->config({.text = QStringLiteral("Reprendre"), .command = resume});
            log << tag;
        };
        resume = [&log, &pause, button, tag = QStringLiteral("resume")] {
            button->config({.text = QStringLiteral("Pause"), .command = pause});
            log << tag;
        };
        button->config({.command = pause});
        h.click();
        h.click();
        h.click();
        QCOMPARE(log, QStringList({"pause", "resume", "pause"}));
        QCOMPARE(button->text(), QStringLiteral("Reprendre"));
    }

    void text_anchor_and_padding()
    {
        QWidget window;
        auto* left = new FlatButton(&window, {.text = QStringLiteral("Accueil"),
                                              .padx = 15, .pady = 10,
                                              .anchor = Qt::AlignLeft | Qt::AlignVCenter});
        auto* centred = new FlatButton(&window, {.text = QStringLiteral("Accueil")});
        QCOMPARE(left->label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(left->label->contentsMargins(), QMargins(15, 10, 15, 10));
        QCOMPARE(centred->label->alignment(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(centred->label->contentsMargins(), QMargins(10, 6, 10, 6));
        QCOMPARE(centred->cursor().shape(), Qt::PointingHandCursor);
        // The padding is part of the size the button asks for.
        QVERIFY(left->sizeHint().height() >= left->label->fontMetrics().height() + 20);
    }

    void outer_frame_takes_a_fixed_size()
    {
        QWidget window;
        auto* b = new FlatButton(&window, {.text = QStringLiteral("OK"), .width = 120});
        QCOMPARE(b->minimumWidth(), 120);
        QCOMPARE(b->maximumWidth(), 120);
        b->config({.height = 40});
        QCOMPARE(b->minimumHeight(), 40);
        QCOMPARE(b->maximumHeight(), 40);
        QCOMPARE(b->frameShape(), QFrame::NoFrame);
    }

    void takes_the_focus_by_tab_only_and_is_pressed_by_its_keys()
    {
        Host h({});
        QCOMPARE(h.button->focusPolicy(), Qt::TabFocus);
        QCOMPARE(h.button->label->focusPolicy(), Qt::NoFocus);
        // A click leaves the focus where it was (the practice text keeps it).
        h.elsewhere->setFocusPolicy(Qt::StrongFocus);
        h.elsewhere->setFocus();
        h.click();
        QVERIFY(!h.button->hasFocus());
        QCOMPARE(h.clicks, 1);
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(h.button, key);
        QCOMPARE(h.clicks, 4);
        // Held down, a key presses once; with Ctrl it is someone else's shortcut.
        QTest::sendKeyEvent(QTest::Press, h.button, Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(h.button, &repeat);
        QTest::keyClick(h.button, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(h.clicks, 5);
        h.button->setEnabled(false);
        QTest::keyClick(h.button, Qt::Key_Space);
        QCOMPARE(h.clicks, 5);
    }

    void a_disabled_button_looks_off_and_does_nothing_until_enabled()
    {
        Host h({.bg = ERROR_RED, .fg = QColor(Qt::white), .activebackground = SURFACE2, .activeforeground = ACCENT});
        QPalette behind = h.window->palette();
        behind.setColor(QPalette::Window, SURFACE);
        h.window->setPalette(behind);
        h.button->setEnabled(false);

        // Faded towards the window behind it, text still apart from its background.
        const QColor bg = h.button->shown_background();
        const QColor fg = h.button->shown_foreground();
        QVERIFY2(bg != ERROR_RED && std::abs(bg.red() - SURFACE.red()) < std::abs(ERROR_RED.red() - SURFACE.red()) / 2,
                 qPrintable(bg.name()));
        QVERIFY2(fg != QColor(Qt::white) && fg.lightness() > bg.lightness() + 20, qPrintable(fg.name() + bg.name()));
        expect_shown(h.button, bg, fg);

        // No hover look, no click, not through a screen reader either.
        h.move_to(h.button);
        expect_shown(h.button, bg, fg);
        h.click();
        QTest::mouseDClick(h.handle(), Qt::LeftButton, {}, h.centre_of(h.button));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(h.button);
        QVERIFY(iface->state().disabled);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(h.clicks, 0);
        // Recoloured while off, it stays off.
        h.button->config({.bg = ACCENT});
        QVERIFY(h.button->shown_background() != ACCENT);

        // Enabled again under the pointer: the hover look, and clicks count.
        h.button->setEnabled(true);
        expect_shown(h.button, SURFACE2, ACCENT);
        h.move_to(h.elsewhere);
        expect_shown(h.button, ACCENT, QColor(Qt::white));
        h.click();
        QCOMPARE(h.clicks, 1);
    }

    void screen_readers_see_a_push_button_named_by_its_text()
    {
        Host h({.text = QStringLiteral("Leçons")});
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(h.button);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Leçons"));
        QCOMPARE(iface->childCount(), 0);

        h.button->config({.text = QStringLiteral("Statistiques")});
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Statistiques"));

        QAccessibleActionInterface* actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(h.clicks, 1);
    }
};

QTEST_MAIN(TestFlatButton)
#include "test_flat_button.moc"
