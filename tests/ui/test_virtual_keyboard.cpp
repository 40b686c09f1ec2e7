#include "ui/practice/practice_config_dialog.h"
#include "ui/practice/virtual_keyboard.h"
#include "ui/window/clavora_app.h"

#include "core/store/config.h"
#include "temp_home.h"
#include "test_app.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace clavora;
using clavora::test::TestApp;

namespace {

const QColor RING("#2a3a55");
const QColor WHITE("white");

// What the key looks like on screen: ring at the edge, background inside the ring, marker bar.
void expect_painted(VirtualKey* key)
{
    const QImage img = key->grab().toImage();
    QCOMPARE(QColor(img.pixel(0, 0)), key->ring_color());
    QCOMPARE(QColor(img.pixel(key->ring_width() - 1, img.height() / 2)), key->ring_color());
    QCOMPARE(QColor(img.pixel(key->ring_width() + 1, img.height() - 3)), key->background());
    if (key->has_marker())
        QCOMPARE(QColor(img.pixel(img.width() / 2, img.height() - 6)), key->marker_color());
    else
        QCOMPARE(QColor(img.pixel(img.width() / 2, img.height() - 6)), key->background());
}

// The light a label leaves on a key painted white on black: the sum of the pixels' brightness.
// Whatever the sub-pixel position of the glyphs, a whole label leaves about the same amount; a
// label cut by the key's edge, or drawn outside it, leaves less.
double ink_of(VirtualKey* key)
{
    const QImage img = key->grab().toImage().convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            sum += qGray(img.pixel(x, y));
    return sum;
}

void paint_white_on_black(VirtualKey* key)
{
    key->set_ring(1, Qt::black);
    key->set_look(Qt::black, Qt::black, Qt::white, Qt::black);
    key->set_guide(QColor(), false);
}

struct Fixture {
    test::TempHome home;
    Config config;
    TestApp app;
    // Declared before the keyboard so that the keyboard, once placed in it, goes first.
    std::unique_ptr<QWidget> holder;
    std::unique_ptr<VirtualKeyboard> kb;
    QStringList typed;

    explicit Fixture(const std::optional<QVariant>& layout = std::nullopt, const QString& font = QString())
    {
        if (layout)
            config.set(QStringLiteral("keyboard_layout"), *layout);
        app.config_mgr = &config;
        if (!font.isEmpty())
            app.current_font = font;
        kb = std::make_unique<VirtualKeyboard>(nullptr, &app);
        kb->set_click_callback([this](const QString& ch) { typed << ch; });
    }

    QColor c(const char* name) const { return app.color(QString::fromLatin1(name)); }

    VirtualKey* key(const QString& ch) const
    {
        VirtualKey* k = kb->key_for(ch);
        if (!k)
            qFatal("no key for %s", qPrintable(ch));
        return k;
    }
    // Any key by its layout label, registered or not (first match in building order).
    VirtualKey* labelled(const QString& label) const
    {
        for (VirtualKey* k : kb->all_keys())
            if (k->layout_key().label == label)
                return k;
        qFatal("no key labelled %s", qPrintable(label));
    }
    QList<VirtualKey*> blanks() const
    {
        QList<VirtualKey*> out;
        for (VirtualKey* k : kb->all_keys())
            if (k->layout_key().label.isEmpty())
                out << k;
        return out;
    }
    void click(VirtualKey* k, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(k, button, {}, k->rect().center());
    }

    void expect_plain(VirtualKey* k) const
    {
        QCOMPARE(k->background(), c("key_normal"));
        QCOMPARE(k->ring_color(), RING);
        QCOMPARE(k->ring_width(), 1);
        QCOMPARE(k->text_color(), c("text"));
        QCOMPARE(k->marker_color(), c("accent2"));
    }

    // Places the keyboard, centred, in a holder `width` px wide, as the practice screen does.
    void hold(int width)
    {
        if (!holder) {
            holder = std::make_unique<QWidget>();
            auto* box = new QHBoxLayout(holder.get());
            box->setContentsMargins(0, 5, 0, 5);
            // Like the practice screen's holder, its width is imposed, whatever the keys need.
            box->setSizeConstraint(QLayout::SetNoConstraint);
            kb->setParent(holder.get());
            box->addStretch(1);
            box->addWidget(kb.get());
            box->addStretch(1);
            kb->follow_width_of(holder.get());
            holder->resize(width, 300);
            holder->show();
            QVERIFY(QTest::qWaitForWindowExposed(holder.get()));
        }
        holder->resize(width, holder->height());
        QApplication::sendPostedEvents();
        // Then only as tall as the keys need, so that no spare height spreads the rows apart.
        holder->resize(width, holder->sizeHint().height());
        QApplication::sendPostedEvents();
        QCOMPARE(holder->width(), width);
    }

    // The part of a key that the holder shows.
    QRect in_holder(VirtualKey* k) const { return QRect(k->mapTo(holder.get(), QPoint(0, 0)), k->size()); }

    void expect_all_keys_inside_holder() const
    {
        for (VirtualKey* k : kb->all_keys())
            QVERIFY2(holder->rect().contains(in_holder(k)), qPrintable(k->layout_key().label));
    }

    QString row_text(int first, int count) const
    {
        QString out;
        for (int i = first; i < first + count; ++i)
            out += kb->all_keys().at(i)->text();
        return out;
    }
};

} // namespace

class TestVirtualKeyboard : public QObject {
    Q_OBJECT
private slots:
    // The families missing here are drawn in the ones installed, as the program arranges it.
    void initTestCase() { register_font_substitutions(QStringLiteral("Consolas")); }
    // ---- labels ----

    void every_label_is_drawn_inside_its_key_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("font");
        QTest::addColumn<double>("scale");
        for (const QString& name : LAYOUTS.names())
            for (const double scale : {1.0, 0.8, 0.62, 0.5, 0.41, VirtualKeyboard::MIN_SCALE})
                QTest::addRow("%s at %.2f", qPrintable(name), scale) << name << QStringLiteral("Consolas") << scale;
        // The interface font is the learner's choice of the exercise fonts, or any other family.
        for (const FontPreset& preset : FONT_PRESETS)
            for (const double scale : {0.9, 0.45})
                QTest::addRow("%s at %.2f", preset.family, scale)
                    << QStringLiteral("AZERTY") << QString::fromLatin1(preset.family) << scale;
        QTest::addRow("DejaVu Sans at 0.45") << QStringLiteral("BÉPO") << QStringLiteral("DejaVu Sans") << 0.45;
    }
    void every_label_is_drawn_inside_its_key()
    {
        QFETCH(QString, layout);
        QFETCH(QString, font);
        QFETCH(double, scale);
        Fixture f(layout, font);
        f.hold(static_cast<int>(std::ceil(f.kb->natural_width() * scale)));
        QVERIFY(!f.kb->stepped_aside());
        // A reference key big enough for any label, painted like the keys under test.
        DrawnKey x;
        x.label = QStringLiteral("x");
        VirtualKey reference(nullptr, x, 400, f.kb->all_keys().first()->label_font(), false);
        reference.setFixedSize(400, 400);
        paint_white_on_black(&reference);
        QHash<QString, double> whole_ink;

        QStringList faults;
        for (const bool caps : {false, true}) {
            if (caps)
                f.kb->toggle_caps_from_key();
            for (VirtualKey* key : f.kb->all_keys()) {
                const QString label = key->text();
                if (label.trimmed().isEmpty())
                    continue;
                // Measured with the metrics of the font the key paints in, where it paints.
                const VirtualKey::LabelPlacement placed = key->label_placement();
                const QRectF ink = QFontMetricsF(placed.font, key).tightBoundingRect(label).translated(placed.origin);
                const QRectF face = QRectF(key->rect()).adjusted(1, 1, -1, -1);
                if (!face.contains(ink))
                    faults << QStringLiteral("\"%1\" ink %2,%3 %4x%5 outside its %6x%7 key")
                                  .arg(label).arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                                  .arg(key->width()).arg(key->height());
                // And on screen: the key shows all the ink the label leaves where nothing cuts it.
                const QString id = label + QLatin1Char('|') + placed.font.toString();
                if (!whole_ink.contains(id)) {
                    reference.set_text(label);
                    reference.set_geometry_scale(reference.size(), placed.font, 1.0);
                    whole_ink.insert(id, ink_of(&reference));
                }
                paint_white_on_black(key);
                const double shown = ink_of(key);
                if (whole_ink.value(id) <= 0 || shown < 0.9 * whole_ink.value(id))
                    faults << QStringLiteral("\"%1\" shows %2 of its ink on its %3x%4 key")
                                  .arg(label).arg(shown / std::max(1.0, whole_ink.value(id)), 0, 'f', 2)
                                  .arg(key->width()).arg(key->height());
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // ---- geometry ----

    void key_sizes_follow_width_units_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("width");
        QTest::newRow("letter") << "a" << 108;
        QTest::newRow("superscript two") << "²" << 108;
        QTest::newRow("blank") << "" << 108;
        QTest::newRow("backspace") << "⌫" << 164;
        QTest::newRow("tab") << "⇥" << 164;
        QTest::newRow("return") << "⏎" << 164;
        QTest::newRow("caps") << "⇪" << 164;
        QTest::newRow("shift") << "Maj" << 164;
        QTest::newRow("ctrl") << "Ctrl" << 164;
        QTest::newRow("alt") << "Alt" << 164;
        QTest::newRow("altgr") << "AltGr" << 164;
        QTest::newRow("space bar") << "  Espace  " << 780;
    }
    void key_sizes_follow_width_units()
    {
        QFETCH(QString, label);
        QFETCH(int, width);
        Fixture f;
        VirtualKey* k = f.labelled(label);
        QCOMPARE(k->width(), width);
        QCOMPARE(k->height(), VirtualKeyboard::KEY_H);
        // Fixed: a long label does not stretch its key.
        QCOMPARE(k->minimumSize(), k->maximumSize());
    }

    void arrow_shift_is_a_wide_key()
    {
        QCOMPARE(VirtualKeyboard::key_units(QStringLiteral("⇧")), 3);
        QCOMPARE(VirtualKeyboard::key_width(3), 164);
    }

    void rows_are_indented_and_keys_spaced_by_the_gap()
    {
        Fixture f;
        f.kb->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.kb.get()));
        // AZERTY row sizes 14, 14, 13, 12, 7; first keys of each row.
        const QList<int> starts = {0, 14, 28, 41, 53};
        const QList<int> indents = {0, 28, 42, 56, 14};
        for (int r = 0; r < 5; ++r) {
            VirtualKey* first = f.kb->all_keys().at(starts[r]);
            const QPoint at = first->mapTo(f.kb.get(), QPoint(0, 0));
            QCOMPARE(at, QPoint(indents[r] + 2, r * (48 + 4) + 2));
            VirtualKey* second = f.kb->all_keys().at(starts[r] + 1);
            QCOMPARE(second->mapTo(f.kb.get(), QPoint(0, 0)).x(), at.x() + first->width() + 4);
        }
        // The widest row is the upper letter row: indent 28 on both sides, 14 keys with their
        // margins, Tab and Return three units wide.
        QCOMPARE(f.kb->sizeHint(), QSize(28 + 164 + 12 * 108 + 164 + 14 * 4 + 28, 5 * 52));
        QCOMPARE(f.kb->palette().color(QPalette::Window), f.c("bg"));
    }

    // ---- fitting the room it is given ----

    void a_narrow_room_shrinks_the_keys_in_proportion_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("room");
        // The practice screen on a 1366 px screen, with and without the lessons list beside it.
        QTest::newRow("AZERTY, 1106 px") << "AZERTY" << 1106;
        QTest::newRow("AZERTY, 800 px") << "AZERTY" << 800;
        QTest::newRow("QWERTY, 1106 px") << "QWERTY" << 1106;
        QTest::newRow("BÉPO, 800 px") << "BÉPO" << 800;
        QTest::newRow("one pixel short") << "AZERTY" << 1735;
        // Here full-size 2 px margins would need 1626 px: the margins must shrink too.
        QTest::newRow("AZERTY, 1624 px") << "AZERTY" << 1624;
    }
    void a_narrow_room_shrinks_the_keys_in_proportion()
    {
        QFETCH(QString, layout);
        QFETCH(int, room);
        Fixture f(layout);
        const int natural = f.kb->natural_width();
        f.hold(room);
        const double s = double(room) / natural;
        QCOMPARE(f.kb->scale(), s);
        f.expect_all_keys_inside_holder();
        // It asks for no more than the room, so it stays centred, and uses it rather than
        // shrinking further than it must.
        QVERIFY(f.kb->sizeHint().width() <= room);
        QVERIFY2(f.kb->width() > room * 0.97, qPrintable(QString::number(f.kb->width())));

        // Every key keeps its share of the width, one height for all, the rows their indents
        // and an even pitch from top to bottom; rounding costs at most a pixel or three.
        const QList<int> indents = {0, 28, 42, 56, 14};
        QList<int> row_tops;
        int y_before = -1;
        int r = 0;
        for (int i = 0; i < f.kb->all_keys().size(); ++i) {
            VirtualKey* k = f.kb->all_keys().at(i);
            const int units = VirtualKeyboard::key_units(k->layout_key().label);
            QVERIFY(std::abs(k->width() - VirtualKeyboard::key_width(units) * s) < 1.0);
            QVERIFY(std::abs(k->height() - VirtualKeyboard::KEY_H * s) < 1.0);
            const QPoint at = k->mapTo(f.kb.get(), QPoint(0, 0));
            if (at.y() != y_before) {  // first key of a row
                QVERIFY(at.y() > y_before);
                QVERIFY2(std::abs(at.x() - (indents.at(r) + 2) * s) <= 2, qPrintable(QString::number(r)));
                row_tops << at.y();
                y_before = at.y();
                ++r;
            }
        }
        QCOMPARE(r, 5);
        const int pitch = row_tops[1] - row_tops[0];
        QVERIFY2(std::abs(pitch - 52 * s) < 3, qPrintable(QString::number(pitch)));
        for (int i = 2; i < row_tops.size(); ++i)
            QCOMPARE(row_tops[i] - row_tops[i - 1], pitch);
        // The labels shrink with the keys, and the home marker stays on show near the bottom.
        QCOMPARE(f.key("a")->label_font().pointSizeF(), std::max(VirtualKeyboard::MIN_FONT_POINTS, 13 * s));
        VirtualKey* home = f.key(layout == "BÉPO" ? "e" : "f");
        const QImage img = home->grab().toImage();
        bool marker_seen = false;
        for (int y = img.height() * 2 / 3; y < img.height(); ++y)
            marker_seen |= QColor(img.pixel(img.width() / 2, y)) == home->marker_color();
        QVERIFY(marker_seen);
    }

    void the_smallest_scale_keeps_labels_legible_and_a_smaller_room_puts_the_keys_aside()
    {
        Fixture f;
        const int smallest = static_cast<int>(std::ceil(f.kb->natural_width() * VirtualKeyboard::MIN_SCALE));
        f.hold(smallest);
        QVERIFY(!f.kb->stepped_aside());
        QVERIFY(f.kb->scale() >= VirtualKeyboard::MIN_SCALE);
        f.expect_all_keys_inside_holder();
        for (VirtualKey* k : f.kb->all_keys()) {
            const QFontMetrics fm(k->label_font());
            QVERIFY(QFontInfo(k->label_font()).pixelSize() >= 9);
            QVERIFY2(fm.horizontalAdvance(k->text()) < k->width() && fm.height() <= k->height(),
                     qPrintable(k->layout_key().label));
        }

        // Narrower than that: no key at all rather than cut or unreadable ones.
        f.kb->highlight_next("p");
        f.hold(smallest - 20);
        QVERIFY(f.kb->stepped_aside());
        for (VirtualKey* k : f.kb->all_keys())
            QVERIFY(!k->isVisible());
        QVERIFY(f.kb->sizeHint().height() < 10);

        // Room again: the keys come back as they were left.
        f.hold(1900);
        QVERIFY(!f.kb->stepped_aside());
        QCOMPARE(f.kb->scale(), 1.0);
        QVERIFY(f.key("p")->isVisible());
        QCOMPARE(f.key("p")->ring_width(), 2);
    }

    void a_short_room_shrinks_the_keyboard_as_a_whole()
    {
        Fixture f;
        f.hold(1900);
        f.kb->fit(QSize(1900, 130));
        // Half the height: half the size in both directions, as the width allows far more.
        QCOMPARE(f.kb->scale(), f.kb->scale_for(QSize(1900, 130)));
        QVERIFY(std::abs(f.kb->scale() - 0.5) < 0.01);
        QVERIFY(f.kb->size_at(f.kb->scale()).height() <= 130);
        QCOMPARE(f.key("a")->height(), 24);
        QCOMPARE(f.key("a")->width(), 54);
    }

    void states_survive_a_resize_and_full_size_comes_back()
    {
        Fixture f;
        f.hold(1900);
        QCOMPARE(f.kb->scale(), 1.0);
        f.kb->highlight("a", "correct");
        f.kb->highlight_next("p");  // near the right edge: what got cut off before
        f.kb->toggle_caps_from_key();
        QPointer<VirtualKey> a = f.key("a");

        f.hold(900);
        QVERIFY(f.kb->scale() < 0.6);
        QCOMPARE(f.key("a"), a.data());  // the same key, resized, not a new one
        QCOMPARE(a->background(), f.c("success"));
        VirtualKey* p = f.key("p");
        QCOMPARE(p->ring_width(), 2);
        QCOMPARE(p->ring_color(), f.c("accent"));
        QVERIFY(f.holder->rect().contains(f.in_holder(p)));
        expect_painted(p);
        QVERIFY(f.kb->caps_lock());
        QCOMPARE(a->text(), QStringLiteral("A"));
        QCOMPARE(f.key("⇪")->background(), f.c("accent"));
        // A shrunken key still takes its clicks.
        f.click(f.key("é"));
        QCOMPARE(f.typed, QStringList({"é"}));

        // Room again: the full geometry, to the pixel.
        f.hold(1900);
        QCOMPARE(f.kb->scale(), 1.0);
        QCOMPARE(a->size(), QSize(108, 48));
        QCOMPARE(f.key("⏎")->width(), 164);
        QCOMPARE(f.key(" ")->width(), 780);
        QCOMPARE(a->label_font().pointSize(), 13);
        QCOMPARE(f.kb->sizeHint(), QSize(f.kb->natural_width(), 5 * 52));
        QCOMPARE(f.kb->all_keys().at(14)->mapTo(f.kb.get(), QPoint(0, 0)), QPoint(28 + 2, 52 + 2));
        QCOMPARE(p->ring_width(), 2);
        QCOMPARE(a->background(), f.c("success"));
        expect_painted(f.key("f"));
        expect_painted(p);
    }

    void a_new_layout_is_fitted_to_the_same_room()
    {
        Fixture f;
        f.hold(1000);
        f.kb->update_layout("DVORAK");
        QApplication::sendPostedEvents();
        QCOMPARE(f.kb->scale(), 1000.0 / f.kb->natural_width());
        f.expect_all_keys_inside_holder();
        QCOMPARE(f.key("u")->height(), f.key("h")->height());
        QVERIFY(f.key("u")->height() < VirtualKeyboard::KEY_H);
    }

    // ---- registration ----

    void registration_follows_one_character_labels()
    {
        Fixture f;
        // 13 + ⌫, ⇥ + 12 + ⏎, ⇪ + 12, 11 without Maj, the space bar.
        QCOMPARE(f.kb->key_labels.size(), 14 + 14 + 13 + 11 + 1);
        for (const QString ch : {"a", "é", "²", "ù", "⌫", "⇥", "⏎", "⇪", " ", "!"})
            QVERIFY2(f.kb->key_labels.contains(ch), qPrintable(ch));
        for (const QString ch : {"maj", "Maj", "ctrl", "alt", "altgr", "", "1", "°", "?"})
            QVERIFY2(!f.kb->key_labels.contains(ch), qPrintable(ch));

        QCOMPARE(f.kb->key_labels.value(" "), f.labelled("  Espace  "));
        QCOMPARE(f.kb->key_for("A"), f.kb->key_for("a"));
        QCOMPARE(f.kb->key_for("É"), f.kb->key_for("é"));
        QCOMPARE(f.kb->key_for("1"), nullptr);  // only a shift label on AZERTY

        QCOMPARE(f.kb->key_labels_upper.value("&"), QStringLiteral("1"));
        QCOMPARE(f.kb->key_labels_upper.value("ù"), QStringLiteral("%"));
        QCOMPARE(f.kb->key_labels_upper.value("a"), QStringLiteral("A"));
        for (const QString ch : {"²", "⌫", " ", "⇪"})
            QVERIFY2(!f.kb->key_labels_upper.contains(ch), qPrintable(ch));
    }

    void home_markers_sit_on_the_home_keys_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("AZERTY") << "AZERTY" << QStringList{"f", "j"};
        QTest::newRow("QWERTY") << "QWERTY" << QStringList{"f", "j"};
        QTest::newRow("BÉPO") << "BÉPO" << QStringList{"i", "e"};
        QTest::newRow("DVORAK") << "DVORAK" << QStringList{"u", "h"};
        QTest::newRow("COLEMAK") << "COLEMAK" << QStringList{"t", "n"};
    }
    void home_markers_sit_on_the_home_keys()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, marked);
        Fixture f(layout);
        QStringList found;
        for (VirtualKey* k : f.kb->all_keys())
            if (k->has_marker())
                found << k->layout_key().label;
        std::sort(found.begin(), found.end());
        std::sort(marked.begin(), marked.end());
        QCOMPARE(found, marked);
        expect_painted(f.key(marked.first()));
        QCOMPARE(f.key(marked.first())->marker_color(), f.c("accent2"));
    }

    void layout_comes_from_the_setting_data()
    {
        QTest::addColumn<QVariant>("setting");  // invalid: not set
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first_keys");
        QTest::addColumn<QString>("marked");
        QTest::newRow("default") << QVariant() << "AZERTY" << "²&é\"" << "f";
        QTest::newRow("DVORAK") << QVariant("DVORAK") << "DVORAK" << "`123" << "u";
        QTest::newRow("unknown name") << QVariant("Klingon") << "Klingon" << "²&é\"" << "f";
        QTest::newRow("hand-edited number") << QVariant(42) << "AZERTY" << "²&é\"" << "f";
    }
    void layout_comes_from_the_setting()
    {
        QFETCH(QVariant, setting);
        QFETCH(QString, name);
        QFETCH(QString, first_keys);
        QFETCH(QString, marked);
        Fixture f(setting.isValid() ? std::optional<QVariant>(setting) : std::nullopt);
        QCOMPARE(f.kb->layout_name, name);
        QCOMPARE(f.row_text(0, 4), first_keys);
        QVERIFY(f.key(marked)->has_marker());
        if (name != "DVORAK") {
            QCOMPARE(f.kb->all_keys().size(), 14 + 14 + 13 + 12 + 7);
            QVERIFY(f.key("j")->has_marker());
            QVERIFY(!f.key("a")->has_marker());
        }
    }

    void without_a_configuration_store_the_keyboard_is_azerty()
    {
        TestApp app;
        VirtualKeyboard kb(nullptr, &app);
        QCOMPARE(kb.layout_name, QStringLiteral("AZERTY"));
        QVERIFY(kb.key_for("ù"));
    }

    // ---- highlight states ----

    void highlight_states_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("bg");  // palette name
        QTest::addColumn<QColor>("fg");
        QTest::newRow("press") << "press" << "accent" << WHITE;
        QTest::newRow("correct") << "correct" << "success" << QColor("#1a1a2e");
        QTest::newRow("wrong") << "wrong" << "error" << WHITE;
    }
    void highlight_states()
    {
        QFETCH(QString, state);
        QFETCH(QString, bg);
        QFETCH(QColor, fg);
        Fixture f;
        const QColor fill = f.app.color(bg);
        // Looked up in lower case: an upper-case F flashes the f key.
        f.kb->highlight("F", state);
        VirtualKey* k = f.key("f");
        QCOMPARE(k->background(), fill);
        QCOMPARE(k->ring_color(), fill);
        QCOMPARE(k->ring_width(), 1);
        QCOMPARE(k->text_color(), fg);
        QCOMPARE(k->marker_color(), fill);  // the marker disappears into the key
        expect_painted(k);

        // "normal", and anything unknown, give the key colour to the ring as well.
        for (const QString back : {"normal", "bogus"}) {
            f.kb->highlight("f", state);
            f.kb->highlight("f", back);
            QCOMPARE(k->background(), f.c("key_normal"));
            QCOMPARE(k->ring_color(), f.c("key_normal"));
            QCOMPARE(k->text_color(), f.c("text"));
            QCOMPARE(k->marker_color(), f.c("accent2"));
            expect_painted(k);
        }
    }

    void highlight_without_a_key_changes_nothing()
    {
        Fixture f;
        QList<QColor> before;
        for (VirtualKey* k : f.kb->all_keys())
            before << k->background();
        // A digit is only a shift label on AZERTY; an empty text and two characters find nothing.
        for (const QString ch : {"1", "", "ab", "€"})
            f.kb->highlight(ch, "wrong");
        f.kb->highlight(QString(), "wrong");
        QList<QColor> after;
        for (VirtualKey* k : f.kb->all_keys())
            after << k->background();
        QCOMPARE(after, before);
    }

    void space_bar_is_flashed_and_outlined_for_a_space()
    {
        Fixture f;
        VirtualKey* bar = f.labelled("  Espace  ");
        f.kb->highlight(" ", "correct");
        QCOMPARE(bar->background(), f.c("success"));
        f.kb->highlight_next(" ");
        QCOMPARE(bar->ring_width(), 2);
        QCOMPARE(bar->ring_color(), f.c("accent"));
    }

    // ---- next-key outline ----

    void next_key_outline_moves_and_clears()
    {
        Fixture f;
        VirtualKey* a = f.key("a");
        VirtualKey* z = f.key("z");
        f.kb->highlight_next("A");
        QCOMPARE(a->ring_width(), 2);
        QCOMPARE(a->ring_color(), f.c("accent"));
        QCOMPARE(f.kb->next_key(), std::optional<QString>("a"));
        expect_painted(a);

        f.kb->highlight_next("z");
        QCOMPARE(a->ring_width(), 1);
        QCOMPARE(a->ring_color(), RING);
        QCOMPARE(z->ring_width(), 2);

        // Not exactly one character: only the old outline goes.
        for (const QString none : {"", "ab"}) {
            f.kb->highlight_next("z");
            f.kb->highlight_next(none);
            QCOMPARE(z->ring_width(), 1);
            QCOMPARE(z->ring_color(), RING);
            QCOMPARE(f.kb->next_key(), std::nullopt);
        }

        // A character without a key outlines nothing but still replaces the old outline.
        f.kb->highlight_next("z");
        f.kb->highlight_next("1");
        QCOMPARE(z->ring_width(), 1);
        for (VirtualKey* k : f.kb->all_keys())
            QCOMPARE(k->ring_width(), 1);
    }

    void flash_reset_hides_the_outline_of_a_doubled_letter()
    {
        Fixture f;
        VirtualKey* l = f.key("l");
        f.kb->highlight_next("l");
        f.kb->flash("l", "correct");
        QCOMPARE(l->background(), f.c("success"));
        QCOMPARE(l->ring_color(), f.c("success"));
        QCOMPARE(l->ring_width(), 2);
        QVERIFY(l->flash_timer->isActive());
        QCOMPARE(l->flash_timer->interval(), VirtualKeyboard::FLASH_MS);

        QTRY_COMPARE(l->background(), f.c("key_normal"));
        // Back to normal, the 2 px ring now has the key colour: the outline no longer shows.
        QCOMPARE(l->ring_color(), f.c("key_normal"));
        QCOMPARE(l->ring_width(), 2);
        expect_painted(l);

        // The next drawing of the text outlines it again.
        f.kb->highlight_next("l");
        QCOMPARE(l->ring_color(), f.c("accent"));
        QCOMPARE(l->ring_width(), 2);
    }

    void a_new_flash_restarts_the_wait()
    {
        Fixture f;
        VirtualKey* e = f.key("e");
        f.kb->flash("e", "correct");
        QTest::qWait(60);
        f.kb->flash("e", "wrong");
        QVERIFY(e->flash_timer->remainingTime() > VirtualKeyboard::FLASH_MS - 40);
        QCOMPARE(e->background(), f.c("error"));
        QTRY_COMPARE(e->background(), f.c("key_normal"));
        // Flashing a character without a key arms nothing.
        f.kb->flash("1", "wrong");
        for (VirtualKey* k : f.kb->all_keys())
            QVERIFY(!k->flash_timer->isActive());
    }

    // ---- reset_all ----

    void reset_all_returns_registered_keys_to_plain()
    {
        Fixture f;
        f.click(f.labelled("Maj"));  // caps on, Maj and labels show it
        f.kb->highlight("a", "wrong");
        f.kb->flash("s", "correct");
        f.kb->highlight("f", "normal");
        f.kb->highlight_next("d");
        f.kb->toggle_caps_from_key();
        f.kb->toggle_caps_from_key();  // caps on again, ⇪ coloured
        QVERIFY(f.kb->caps_lock());

        f.kb->reset_all();
        for (VirtualKey* k : std::as_const(f.kb->key_labels))
            f.expect_plain(k);
        QCOMPARE(f.kb->next_key(), std::nullopt);
        // Labels keep what the caps state shows; Maj is not registered and keeps its colour.
        QCOMPARE(f.key("a")->text(), QStringLiteral("A"));
        QCOMPARE(f.labelled("Maj")->background(), f.c("accent"));
        f.expect_plain(f.key("⇪"));
        // The flash that was still pending does not come back to recolour the ring.
        QTest::qWait(VirtualKeyboard::FLASH_MS + 50);
        f.expect_plain(f.key("s"));

        // The next outline after a reset leaves no stale outline behind.
        f.kb->highlight_next("d");
        f.kb->highlight_next("e");
        QCOMPARE(f.key("d")->ring_width(), 1);
    }

    // ---- clicks ----

    void clicks_type_the_unshifted_label_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("é on AZERTY") << "AZERTY" << "é" << QStringList{"é"};
        QTest::newRow("& on AZERTY") << "AZERTY" << "&" << QStringList{"&"};
        QTest::newRow("² on AZERTY") << "AZERTY" << "²" << QStringList{"²"};
        QTest::newRow("space bar") << "AZERTY" << "  Espace  " << QStringList{" "};
        QTest::newRow("backspace") << "AZERTY" << "⌫" << QStringList{"⌫"};
        QTest::newRow("tab") << "AZERTY" << "⇥" << QStringList{"⇥"};
        QTest::newRow("return") << "AZERTY" << "⏎" << QStringList{"⏎"};
        QTest::newRow("ctrl") << "AZERTY" << "Ctrl" << QStringList{};
        QTest::newRow("alt") << "AZERTY" << "Alt" << QStringList{};
        QTest::newRow("altgr") << "AZERTY" << "AltGr" << QStringList{};
        QTest::newRow("blank") << "AZERTY" << "" << QStringList{};
        QTest::newRow("shift") << "AZERTY" << "Maj" << QStringList{};
        QTest::newRow("caps") << "AZERTY" << "⇪" << QStringList{};
        QTest::newRow("« on BÉPO") << "BÉPO" << "«" << QStringList{"«"};
        QTest::newRow("\\ on DVORAK") << "DVORAK" << "\\" << QStringList{"\\"};
    }
    void clicks_type_the_unshifted_label()
    {
        QFETCH(QString, layout);
        QFETCH(QString, label);
        QFETCH(QStringList, typed);
        Fixture f(layout);
        VirtualKey* k = f.labelled(label);
        f.click(k);
        QCOMPARE(f.typed, typed);
        const bool reacts = !typed.isEmpty() || label == "Maj" || label == "⇪";
        QCOMPARE(k->cursor().shape(), reacts ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QCOMPARE(f.kb->caps_lock(), label == "Maj" || label == "⇪");
    }

    void clicks_ignore_caps_state_and_other_buttons()
    {
        Fixture f;
        f.click(f.labelled("Maj"));
        QCOMPARE(f.key("a")->text(), QStringLiteral("A"));
        f.click(f.key("a"));
        f.click(f.key("&"));
        QCOMPARE(f.typed, QStringList({"a", "&"}));
        f.click(f.key("a"), Qt::RightButton);
        f.click(f.key("a"), Qt::MiddleButton);
        QCOMPARE(f.typed.size(), 2);
        // Without a callback a click does nothing at all.
        f.kb->set_click_callback(nullptr);
        f.click(f.key("a"));
        QCOMPARE(f.typed.size(), 2);
    }

    // ---- caps state ----

    void caps_from_a_click_changes_labels_and_colours_the_clicked_key()
    {
        Fixture f;
        VirtualKey* shift = f.labelled("Maj");
        VirtualKey* caps = f.key("⇪");
        f.click(shift);
        QVERIFY(f.kb->caps_lock());
        QCOMPARE(f.row_text(0, 14), QStringLiteral("²1234567890°+⌫"));
        QCOMPARE(f.key("ù")->text(), QStringLiteral("%"));
        QCOMPARE(f.key("é")->text(), QStringLiteral("2"));
        QCOMPARE(f.key("q")->text(), QStringLiteral("Q"));
        QCOMPARE(f.key(" ")->text(), QStringLiteral("  Espace  "));
        QCOMPARE(shift->text(), QStringLiteral("Maj"));
        QCOMPARE(shift->background(), f.c("accent"));
        QCOMPARE(shift->ring_color(), f.c("accent"));
        QCOMPARE(shift->text_color(), WHITE);
        f.expect_plain(caps);  // only the clicked key shows the state

        // The caps key turns it off again: both caps keys act on one shared state.
        f.click(caps);
        QVERIFY(!f.kb->caps_lock());
        QCOMPARE(f.row_text(0, 14), QStringLiteral("²&é\"'(-è_çà)=⌫"));
        QCOMPARE(caps->background(), f.c("key_normal"));
        QCOMPARE(caps->ring_color(), f.c("key_normal"));
        QCOMPARE(caps->text_color(), f.c("text"));
        QCOMPARE(shift->background(), f.c("accent"));  // nobody told Maj
        QVERIFY(f.typed.isEmpty());
    }

    void caps_from_the_real_key_colours_the_caps_key()
    {
        Fixture f;
        const QString before = f.row_text(0, 41);
        VirtualKey* caps = f.key("⇪");
        f.kb->toggle_caps_from_key();
        QVERIFY(f.kb->caps_lock());
        QCOMPARE(f.key("a")->text(), QStringLiteral("A"));
        QCOMPARE(f.key("*")->text(), QStringLiteral("µ"));
        QCOMPARE(caps->background(), f.c("accent"));
        QCOMPARE(caps->text_color(), WHITE);
        f.expect_plain(f.labelled("Maj"));

        f.kb->toggle_caps_from_key();
        QVERIFY(!f.kb->caps_lock());
        QCOMPARE(f.row_text(0, 41), before);
        QCOMPARE(caps->background(), f.c("key_normal"));
        QCOMPARE(caps->text_color(), f.c("text"));
    }

    void caps_shows_shift_labels_of_each_layout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("ch");
        QTest::addColumn<QString>("shown");
        QTest::newRow("QWERTY 1") << "QWERTY" << "1" << "!";
        QTest::newRow("QWERTY ;") << "QWERTY" << ";" << ":";
        QTest::newRow("BÉPO $") << "BÉPO" << "$" << "#";
        QTest::newRow("BÉPO %") << "BÉPO" << "%" << "…";
        QTest::newRow("BÉPO ê") << "BÉPO" << "ê" << "Ê";
        QTest::newRow("DVORAK '") << "DVORAK" << "'" << "\"";
        QTest::newRow("COLEMAK \\") << "COLEMAK" << "\\" << "|";
    }
    void caps_shows_shift_labels_of_each_layout()
    {
        QFETCH(QString, layout);
        QFETCH(QString, ch);
        QFETCH(QString, shown);
        Fixture f(layout);
        f.kb->toggle_caps_from_key();
        QCOMPARE(f.key(ch)->text(), shown);
        QCOMPARE(f.key("⇪")->background(), f.c("accent"));
    }

    // ---- switching layout ----

    void update_layout_rebuilds_with_caps_off()
    {
        Fixture f;
        f.kb->show();
        QPointer<VirtualKey> old_a = f.key("a");
        f.kb->toggle_caps_from_key();
        f.kb->highlight("a", "wrong");

        f.kb->update_layout("BÉPO");
        QCOMPARE(f.kb->layout_name, QStringLiteral("BÉPO"));
        QVERIFY(!f.kb->caps_lock());
        QCOMPARE(f.row_text(0, 14), QStringLiteral("$\"«»()@+-/*=%⌫"));
        for (VirtualKey* k : std::as_const(f.kb->key_labels)) {
            f.expect_plain(k);
            if (k != f.key(" "))
                QCOMPARE(k->text(), f.kb->key_labels.key(k));
        }
        QVERIFY(f.kb->key_labels.contains("«"));
        QVERIFY(!f.kb->key_labels.contains("²"));
        QCOMPARE(f.kb->key_labels_upper.value("$"), QStringLiteral("#"));
        QVERIFY(!f.kb->key_labels_upper.contains("&"));
        QVERIFY(f.key("i")->has_marker());
        QVERIFY(!f.key("f")->has_marker());
        QVERIFY(f.kb->all_keys().size() == 14 + 14 + 13 + 12 + 7);
        QVERIFY(!f.kb->all_keys().contains(old_a.data()));
        // The old keys are gone once the event loop has run.
        QTRY_VERIFY(old_a.isNull());

        // Caps toggled on the new keys works as before.
        f.kb->toggle_caps_from_key();
        QCOMPARE(f.key("\"")->text(), QStringLiteral("1"));

        // An unknown name switches to the AZERTY keys.
        f.kb->update_layout("nope");
        QCOMPARE(f.row_text(0, 2), QStringLiteral("²&"));
        QVERIFY(f.key("f")->has_marker());
    }

    void a_click_may_switch_the_layout()
    {
        // A callback that rebuilds the keyboard from inside a key's own click.
        Fixture f;
        // The character is read after the rebuild, so it must outlive the old key's handler
        // (the sanitizer build checks).
        f.kb->set_click_callback([&f](const QString& ch) {
            f.kb->update_layout(QStringLiteral("DVORAK"));
            f.typed << ch;
        });
        f.click(f.key("a"));
        QCOMPARE(f.typed, QStringList({"a"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.row_text(14, 4), QStringLiteral("⇥',."));
    }
};

QTEST_MAIN(TestVirtualKeyboard)
#include "test_virtual_keyboard.moc"
