// The guidance layer over the on-screen keyboard, driven through the real practice screen: what
// it marks for each character, the dead-key step, that it never changes the next-key outline or
// the key states, and that following its marks alone types every built-in lesson.
#include "practice_fixture.h"

#include "core/lessons/lessons.h"
#include "core/typing/key_guidance.h"

using namespace clavora;
using namespace clavora::test;

namespace {

// What a key shows apart from the guidance layer.
QString key_look(const VirtualKey* k)
{
    // Joins the key's label, ring width and colour, background, text colour and text. Two
    // keyboards whose lists of these strings are equal draw their keys alike apart from the
    // guidance marks.
    return QStringLiteral("%1 %2/%3 %4 %5 %6").arg(k->layout_key().label, QString::number(k->ring_width()),
                                                   k->ring_color().name(), k->background().name(),
                                                   k->text_color().name(), k->text());
}

QStringList keyboard_look(const VirtualKeyboard* vkb)
{
    QStringList out;
    for (const VirtualKey* k : vkb->all_keys())
        out << key_look(k);
    return out;
}

// "key=character" for the key that shows the wanted character in its corner, or "".
QString badge_of(const VirtualKeyboard* vkb)
{
    QStringList out;
    for (const VirtualKey* k : vkb->all_keys())
        if (!k->guide_badge().isEmpty())
            out << k->layout_key().label + u'=' + k->guide_badge();
    // Space-separated, for example "&=1". It is empty when no key has a badge.
    return out.join(u' ');
}

Practice* practice_on(const QString& layout, bool guidance)
{
    // A practice screen in lesson mode, with the layout and the guidance setting given up front as
    // config values.
    return new Practice(QStringLiteral("lesson"), {{QStringLiteral("keyboard_layout"), layout},
                                                   {QStringLiteral("key_guidance"), guidance}});
}

void send_key(QWidget* w, QEvent::Type type, Qt::Key key)
{
    // The event carries no text, so the widget sees only the key code, as it does for a bare
    // dead-key press.
    QKeyEvent e(type, key, Qt::NoModifier, QString());
    QApplication::sendEvent(w, &e);
}

void preedit(QWidget* w, const QString& text)
{
    // Pre-edit text with no attributes and nothing committed, the way an input method shows a
    // pending dead key.
    QInputMethodEvent e(text, {});
    QApplication::sendEvent(w, &e);
}

// The press the marks ask for: the guided key, else the outlined one, with the marked modifiers.
std::optional<KeyPress> marked_press(const VirtualKeyboard* vkb)
{
    const QStringList guided = vkb->guided_keys();
    KeyPress press;
    // The last label that is neither Shift nor AltGr becomes the key. The two modifiers are read
    // separately below.
    for (const QString& label : guided)
        if (label != KEY_SHIFT && label != KEY_ALTGR)
            press.key = label;
    // A plain character has no guided keys, so the press falls back to the outlined next key.
    if (press.key.isEmpty() && vkb->next_key()) {
        if (const VirtualKey* k = vkb->key_for(*vkb->next_key()))
            press.key = k->layout_key().label;
    }
    // Returns nothing when neither a guided key nor an outline exists. The lesson test reports
    // that as "nothing marked".
    if (press.key.isEmpty())
        return std::nullopt;
    const bool shift = guided.contains(KEY_SHIFT);
    const bool altgr = guided.contains(KEY_ALTGR);
    // Both modifiers give altgr_shift. For example, guided {"e", KEY_ALTGR} gives key "e" with
    // Modifier::altgr.
    press.modifier = altgr ? (shift ? Modifier::altgr_shift : Modifier::altgr) : (shift ? Modifier::shift : Modifier::none);
    return press;
}

} // namespace

class TestGuidanceLayer : public QObject {
    Q_OBJECT
private slots:
    void the_marks_show_how_to_type_the_next_character_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("ch");
        QTest::addColumn<QString>("outlined");  // the next-key outline, as without guidance
        QTest::addColumn<QStringList>("guided");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("badge");
        // A base-level character: only the outline shows it, with no guided keys, hint or badge.
        QTest::newRow("AZERTY a") << "AZERTY" << "a" << "a" << QStringList() << "" << "";
        // A character that needs a modifier has no outline. Its key and Shift are guided, the hint
        // names the hand, and the key's corner shows the character.
        QTest::newRow("AZERTY 1") << "AZERTY" << "1" << "" << QStringList{"&", "Maj"} << "1 : Maj droite + &" << "&=1";
        QTest::newRow("AZERTY L") << "AZERTY" << "L" << "l" << QStringList{"Maj"} << "L : Maj gauche + l" << "l=L";
        QTest::newRow("AZERTY #") << "AZERTY" << "#" << "" << QStringList{"\"", "AltGr"} << "# : AltGr + \"" << "\"=#";
        QTest::newRow("AZERTY {") << "AZERTY" << "{" << "" << QStringList{"'", "AltGr"} << "{ : AltGr + '" << "'={";
        // A dead-key character marks only the dead key at first, with no badge; the letter comes
        // after it.
        QTest::newRow("AZERTY ê") << "AZERTY" << "ê" << "" << QStringList{"^"} << "ê : ^ puis e" << "";
        QTest::newRow("BÉPO é") << "BÉPO" << "é" << "é" << QStringList() << "" << "";
        QTest::newRow("BÉPO É") << "BÉPO" << "É" << "é" << QStringList{"Maj"} << "É : Maj droite + é" << "é=É";
        QTest::newRow("QWERTY é") << "QWERTY" << "é" << "" << QStringList{"e", "AltGr"} << "é : AltGr + e" << "e=é";
        QTest::newRow("DVORAK ç") << "DVORAK" << "ç" << "" << QStringList{"c", "AltGr"} << "ç : AltGr + c" << "c=ç";
        // A character that no key produces marks nothing, and the hint says so.
        QTest::newRow("AZERTY œ") << "AZERTY" << "œ" << "" << QStringList() << "œ : pas de touche sur ce clavier" << "";
    }
    void the_marks_show_how_to_type_the_next_character()
    {
        QFETCH(QString, layout);
        QFETCH(QString, ch);
        QFETCH(QString, outlined);
        QFETCH(QStringList, guided);
        QFETCH(QString, hint);
        QFETCH(QString, badge);
        std::unique_ptr<Practice> p(practice_on(layout, true));
        p->frame->load_lesson(make_lesson(ch + QStringLiteral(" x")));
        VirtualKeyboard* vkb = p->frame->vkb;

        VirtualKey* outline = outlined.isEmpty() ? nullptr : vkb->key_for(outlined);
        for (const VirtualKey* k : vkb->all_keys())
            QCOMPARE(k->ring_width(), k == outline ? 2 : 1);
        QCOMPARE(vkb->guided_keys(), guided);
        QCOMPARE(p->frame->guidance_lbl->text(), hint);
        // The hint label is shown exactly when there is hint text.
        QCOMPARE(p->frame->guidance_lbl->isVisible(), !hint.isEmpty());
        QCOMPARE(badge_of(vkb), badge);
        // Screenshots are saved only when CLAVORA_SHOTS names a folder, with one file per data
        // row.
        if (const QByteArray dir = qgetenv("CLAVORA_SHOTS"); !dir.isEmpty())
            p->frame->grab().save(QStringLiteral("%1/guidance_%2.png").arg(QString::fromLocal8Bit(dir), QString::fromUtf8(QTest::currentDataTag())));

        // Typed, the marks move on to the space, which the outline alone shows.
        p->commit(ch);
        p->settle();
        // The first character must be judged correct, which confirms the row's expected character
        // was committed as typed.
        QVERIFY(p->engine().typed_chars()[0].correct);
        QCOMPARE(vkb->guided_keys(), QStringList());
        QVERIFY(p->frame->guidance_lbl->isHidden());
        QCOMPARE(badge_of(vkb), QString());
    }

    // The dead key is marked first; once it is down, the letter (with Shift for a capital).
    void the_dead_key_comes_first_then_the_letter_data()
    {
        QTest::addColumn<QString>("how");
        // These rows are the three ways the dead key can reach the input: a bare key press, an
        // input method's pre-edit, or only the release when an input method consumed the press.
        QTest::newRow("key press without input method") << "press";
        QTest::newRow("pre-edit text of an input method") << "preedit";
        QTest::newRow("release after an input method kept the press") << "release";
    }
    void the_dead_key_comes_first_then_the_letter()
    {
        QFETCH(QString, how);
        std::unique_ptr<Practice> p(practice_on(QStringLiteral("AZERTY"), true));
        p->frame->load_lesson(make_lesson(QStringLiteral("êÊ")));
        VirtualKeyboard* vkb = p->frame->vkb;
        QCOMPARE(vkb->guided_keys(), QStringList{"^"});

        auto dead_key = [&] {
            if (how == QLatin1String("press"))
                send_key(p->input(), QEvent::KeyPress, Qt::Key_Dead_Circumflex);
            else if (how == QLatin1String("preedit"))
                preedit(p->input(), QStringLiteral("^"));
            else
                send_key(p->input(), QEvent::KeyRelease, Qt::Key_Dead_Circumflex);
        };
        dead_key();
        // The dead key does not advance the lesson; only the guidance moves on to the letter.
        QCOMPARE(p->engine().current_pos(), 0);
        QCOMPARE(vkb->guided_keys(), QStringList{"e"});
        QCOMPARE(badge_of(vkb), QStringLiteral("e=ê"));
        QCOMPARE(p->frame->guidance_lbl->text(), QStringLiteral("ê : ^ puis e"));

        p->commit(QStringLiteral("ê"));
        // The release of E after the commit must not count as a new dead key.
        send_key(p->input(), QEvent::KeyRelease, Qt::Key_E);
        p->settle();
        QCOMPARE(vkb->guided_keys(), QStringList{"^"});  // the next one starts again with its dead key
        dead_key();
        // The capital needs Shift on the letter once the dead key is down.
        QCOMPARE(vkb->guided_keys(), (QStringList{"e", "Maj"}));
        p->commit(QStringLiteral("Ê"));
        QVERIFY(p->engine().finished());
        QCOMPARE(p->engine().remaining_errors(), 0);
        QCOMPARE(vkb->guided_keys(), QStringList());
    }

    void a_dead_key_let_go_after_its_letter_marks_nothing_ahead()
    {
        std::unique_ptr<Practice> p(practice_on(QStringLiteral("AZERTY"), true));
        p->frame->load_lesson(make_lesson(QStringLiteral("êê")));
        preedit(p->input(), QStringLiteral("^"));
        p->commit(QStringLiteral("ê"));
        // The dead key's release arrives after its composed letter. It must not count as the next
        // ê's dead key, so the dead key stays marked.
        send_key(p->input(), QEvent::KeyRelease, Qt::Key_Dead_Circumflex);  // keys rolled over
        p->settle();
        QCOMPARE(p->frame->vkb->guided_keys(), QStringList{"^"});
    }

    void backspace_forgets_a_waiting_dead_key()
    {
        std::unique_ptr<Practice> p(practice_on(QStringLiteral("AZERTY"), true));
        p->frame->load_lesson(make_lesson(QStringLiteral("aê")));
        p->type(QStringLiteral("a"));
        preedit(p->input(), QStringLiteral("^"));
        press_key(p->input(), Qt::Key_Backspace);
        p->settle();
        // Backspace removes the typed "a" as well as the pending dead key. The next character is
        // the plain "a" again, so nothing is guided.
        QCOMPARE(p->frame->vkb->guided_keys(), QStringList());
        p->type(QStringLiteral("a"));
        p->settle();
        QCOMPARE(p->frame->vkb->guided_keys(), QStringList{"^"});
    }

    // Off, the keyboard is exactly what it was without guidance; on, the layer adds its marks and
    // changes nothing of the outline, the flashes and the labels.
    void the_layer_never_changes_the_keys_beneath()
    {
        // The text covers a plain letter, Shift, a shifted digit, AltGr, a dead key, a dead key
        // with Shift, and a space.
        const QString text = QStringLiteral("aL1#ê{É x");
        std::unique_ptr<Practice> off(practice_on(QStringLiteral("AZERTY"), false));
        std::unique_ptr<Practice> on(practice_on(QStringLiteral("AZERTY"), true));
        for (Practice* p : {off.get(), on.get()})
            p->frame->load_lesson(make_lesson(text));
        // The height is taken before typing. It must be positive, so the hidden label still has a
        // real height that could take room.
        const int hint_height_before = off->frame->guidance_lbl->sizeHint().height();
        QVERIFY(hint_height_before > 0);

        for (const QChar c : text) {
            QCOMPARE(keyboard_look(on->frame->vkb), keyboard_look(off->frame->vkb));
            QCOMPARE(on->frame->vkb->next_key(), off->frame->vkb->next_key());
            QCOMPARE(off->frame->vkb->guided_keys(), QStringList());
            QVERIFY(off->frame->guidance_lbl->isHidden());
            // The label does not keep its room while hidden, which is why the two keyboards can
            // share one geometry.
            QVERIFY(!off->frame->guidance_lbl->sizePolicy().retainSizeWhenHidden());
            // Typed at the same moment, so that their flashes fade together.
            for (Practice* p : {off.get(), on.get()})
                p->commit(QString(c));
            on->settle();
        }
        QVERIFY(on->engine().finished());
        QCOMPARE(keyboard_look(on->frame->vkb), keyboard_look(off->frame->vkb));
        QCOMPARE(on->frame->vkb->guided_keys(), QStringList());
        // Both screens lay out the same; off, the guidance line takes no room.
        QCOMPARE(off->frame->vkb->geometry(), on->frame->vkb->geometry());
    }

    void without_the_next_key_outline_there_is_no_guidance_either()
    {
        // With the next-key outline turned off, guidance stays off whatever its own setting.
        Practice p(QStringLiteral("lesson"), {{QStringLiteral("highlight_next_key"), false}});
        p.frame->load_lesson(make_lesson(QStringLiteral("1#ê")));
        QCOMPARE(p.frame->vkb->guided_keys(), QStringList());
        QVERIFY(p.frame->guidance_lbl->isHidden());
    }

    void the_setting_is_read_at_each_character()
    {
        std::unique_ptr<Practice> p(practice_on(QStringLiteral("AZERTY"), true));
        p->frame->load_lesson(make_lesson(QStringLiteral("11")));
        QCOMPARE(p->frame->vkb->guided_keys(), (QStringList{"&", "Maj"}));
        // Turning the setting off mid-lesson takes effect at the next character, without reloading
        // the lesson.
        p->config->set(keys::key_guidance, false);
        p->commit(QStringLiteral("1"));
        p->settle();
        QCOMPARE(p->frame->vkb->guided_keys(), QStringList());
        QVERIFY(p->frame->guidance_lbl->isHidden());
    }

    void the_guidance_follows_a_layout_change()
    {
        std::unique_ptr<Practice> p(practice_on(QStringLiteral("AZERTY"), true));
        p->frame->load_lesson(make_lesson(QStringLiteral("é")));
        QCOMPARE(p->frame->vkb->guided_keys(), QStringList());
        p->config->set(keys::keyboard_layout, QStringLiteral("QWERTY"));
        // The config change, the frame's layout update and the re-render are all done here by
        // hand, in that order, before the marks are recomputed.
        p->frame->update_layout(QStringLiteral("QWERTY"));
        p->frame->_render_text();
        // é is a base key on AZERTY, so nothing was guided; on QWERTY it needs AltGr on e.
        QCOMPARE(p->frame->vkb->guided_keys(), (QStringList{"e", "AltGr"}));
    }

    void a_pasted_text_is_offered_what_the_keyboard_types_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("answers");  // "yes", "no"
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("practised");
        // The text holds no-break spaces, guillemets, an ellipsis, an em dash, typographic
        // apostrophes, the œ ligature and Ç.
        const QString book = QStringLiteral("Il dit\u00a0: «\u00a0Bonjour…\u00a0» — Ç’est l’œuvre");
        // Accepted, the offer replaces the no-break spaces, the ellipsis, the dash and œ; Ç and
        // the apostrophes stay as they were.
        QTest::newRow("AZERTY, replaced") << "AZERTY" << book << QStringList{"yes"} << QStringList{"question"}
                                          << "Il dit : « Bonjour... » - Ç’est l’oeuvre";
        QTest::newRow("AZERTY, kept") << "AZERTY" << book << QStringList{"no"} << QStringList{"question"} << book;
        QTest::newRow("BÉPO asks nothing") << "BÉPO" << book << QStringList() << QStringList() << book;
        // When nothing can be replaced, an information prompt is shown and no question is asked.
        QTest::newRow("nothing to replace: told only") << "AZERTY" << "Ça va" << QStringList() << QStringList{"info"}
                                                       << "Ça va";
    }
    void a_pasted_text_is_offered_what_the_keyboard_types()
    {
        QFETCH(QString, layout);
        QFETCH(QString, clipboard);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, shown);
        QFETCH(QString, practised);
        Practice p(QStringLiteral("free"), {{QStringLiteral("keyboard_layout"), layout}});
        // Each queued answer is given to the next yes/no prompt, in order.
        for (const QString& a : answers)
            p.app.fake_prompts.yes_no_answers.enqueue(a == QLatin1String("yes"));
        QGuiApplication::clipboard()->setText(clipboard);
        p.frame->_paste_text();
        QCOMPARE(p.app.fake_prompts.kinds(), shown);
        QCOMPARE(p.engine().text_qstring(), practised);
        if (shown == QStringList{"question"}) {
            const QString text = p.app.fake_prompts.shown[0].text;
            // The question lists each replacement as an indented line, and ends with the
            // characters that will remain.
            QVERIFY2(text.contains(QStringLiteral("    espace insécable  →  espace")), qPrintable(text));
            QVERIFY2(text.endsWith(QStringLiteral("\n\nCes caractères ne se tapent pas sur le clavier AZERTY et resteront "
                                                  "dans le texte : « Ç »")),
                     qPrintable(text));
        }
    }

    // Every built-in lesson on every layout, typed by reading the marks alone: the guided key or
    // the outlined one, the marked modifiers, and for a dead key its accent on the next marks.
    void every_lesson_is_typed_by_following_the_marks_data()
    {
        QTest::addColumn<QString>("layout");
        for (const QString& layout : LAYOUTS.names())
            QTest::newRow(layout.toUtf8().constData()) << layout;
    }
    void every_lesson_is_typed_by_following_the_marks()
    {
        QFETCH(QString, layout);
        std::unique_ptr<Practice> p(practice_on(layout, true));
        const KeyGuidance& keys = KeyGuidance::for_layout(layout);
        VirtualKeyboard* vkb = p->frame->vkb;
        const std::vector<Lesson> lessons = LessonManager(p->config->lessons_dir).get_all();
        // The test expects exactly 10 built-in lessons.
        QCOMPARE(lessons.size(), std::size_t(10));
        for (const Lesson& lesson : lessons) {
            p->frame->load_lesson(lesson);
            while (!p->engine().finished()) {
                const int pos = p->engine().current_pos();
                const std::optional<KeyPress> press = marked_press(vkb);
                QVERIFY2(press, qPrintable(QStringLiteral("%1: nothing marked at %2").arg(lesson.filename).arg(pos)));
                // Maps the marked key and modifiers back to the character that level types, and
                // says whether it is a dead key.
                const std::optional<KeyLevel> level = keys.level(*press);
                QVERIFY(level);
                if (level->dead) {
                    // The dead key is sent as pre-edit of its character, after which the marks
                    // must move to a letter that is not dead.
                    preedit(p->input(), QString::fromUcs4(&level->ch, 1));
                    const std::optional<KeyPress> base = marked_press(vkb);
                    QVERIFY(base);
                    const std::optional<KeyLevel> letter = keys.level(*base);
                    QVERIFY(letter && !letter->dead);
                    // The letter followed by the dead key's character, normalised to NFC, is
                    // committed as one string, the way an input method delivers it.
                    const QString composed = (QString::fromUcs4(&letter->ch, 1) + QString::fromUcs4(&level->ch, 1))
                                                 .normalized(QString::NormalizationForm_C);
                    p->commit(composed, 0.2);
                } else {
                    // The fake clock moves on 0.2 here, the same figure the dead-key path passes
                    // to commit.
                    p->app.fake_clock.advance(0.2);
                    type_text(p->input(), QString::fromUcs4(&level->ch, 1));
                }
                QVERIFY2(p->engine().typed_chars().back().correct,
                         qPrintable(QStringLiteral("%1: wrong at %2").arg(lesson.filename).arg(pos)));
                // Redraws are coalesced, so the marks are refreshed here before the next press is
                // read from them.
                p->frame->_render_text();  // the coalesced redraw, without waiting for it
            }
            // Each lesson must end with no errors.
            QCOMPARE(p->engine().errors(), 0);
        }
    }
};

QTEST_MAIN(TestGuidanceLayer)
#include "test_guidance_layer.moc"
