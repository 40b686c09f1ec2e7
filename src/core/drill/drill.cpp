/*
 * Builds the targeted drill. drill_words turns the interface language's word list into words this
 * layout can type, and caches the result. make_drill reads the profile's key figures, then either
 * follows the beginner's key progression or aims at the weakest keys and sequences.
 * builtin_lesson_words supplies words when the list is empty or unusable. A failing store only
 * prints a diagnostic, so a drill is still returned.
 */
#include "core/drill/drill.h"

#include "core/drill/drill_builder.h"
#include "core/drill/word_source.h"
#include "core/i18n.h"
#include "core/keyboard/keyboard_source.h"
#include "core/lessons/builtin_lessons.h"
#include "core/typing/key_guidance.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>

namespace clavora {

namespace {

// Prepared words per word list and layout: filtering a dictionary takes several milliseconds,
// drawing a drill from it well under one.
std::shared_ptr<const DrillWords> drill_words(const QString& layout, const QString& language, const QString& dict_dir,
                                              QString* source)
{
    // The cache lasts for the whole run, and nothing is ever removed from it. It holds one entry
    // per layout and word-list source.
    static QHash<QString, std::shared_ptr<const DrillWords>> cache;
    const std::shared_ptr<const WordList> list = cached_word_list(language, dict_dir);
    *source = list->source;
    // The layout and source are joined by a newline. On each layout, every empty list shares the
    // "builtin" key.
    const QString key = layout + u'\n' + (list->words.isEmpty() ? QStringLiteral("builtin") : list->source);
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    const KeyGuidance& guidance = KeyGuidance::for_layout(layout);
    auto prepared = std::make_shared<DrillWords>(
        prepare_drill_words(list->words.isEmpty() ? builtin_lesson_words() : list->words, guidance));
    // A list whose words this layout cannot type (a Cyrillic list on a Latin layout) is as good
    // as none.
    if (prepared->words.isEmpty() && !list->words.isEmpty()) {
        *source = QString();
        prepared = std::make_shared<DrillWords>(prepare_drill_words(builtin_lesson_words(), guidance));
    }
    cache.insert(key, prepared);
    return prepared;
}

void diagnostic(const char* what)
{
    // Writes straight to stdout and flushes, so the line appears at once.
    const QByteArray bytes = (QStringLiteral("[drill] no key figures: ") + QString::fromUtf8(what) + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

QString keys_text(const std::u32string& keys)
{
    QStringList shown;
    // Each code point becomes its own string, so a key outside the BMP stays whole. For example,
    // U"asd" gives "a s d".
    for (const char32_t k : keys)
        shown << QString::fromStdU32String(std::u32string(1, k));
    return shown.join(u' ');
}

} // namespace

QStringList builtin_lesson_words()
{
    QStringList words;
    QSet<QString> seen;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const BuiltinLesson& lesson : BUILTIN_LESSONS) {
        for (const QString& line : QString::fromUtf8(lesson.content).split(u'\n')) {
            // Lines starting with '#' are skipped whole.
            if (line.startsWith(u'#'))
                continue;
            for (const QString& token : line.split(blanks, Qt::SkipEmptyParts)) {
                const std::u32string chars = token.toStdU32String();
                // Only tokens made entirely of letters are kept. The first occurrence of a token
                // wins, and different capitalisations count as different words.
                if (std::all_of(chars.begin(), chars.end(), [](char32_t c) { return QChar::isLetter(c); })
                    && !seen.contains(token)) {
                    seen.insert(token);
                    words << token;
                }
            }
        }
    }
    return words;
}

Drill make_drill(const KeyStore* store, int user_id, const QString& layout, const QString& language,
                 const ProgressionTargets& targets, Random& random, const QString& dict_dir)
{
    Drill drill;
    // drill_words fills word_source, and empties it when the list cannot be typed on this layout.
    const std::shared_ptr<const DrillWords> words = drill_words(layout, language, dict_dir, &drill.word_source);
    QList<KeyStore::Figures> figures;
    if (store) {
        try {
            // When the store throws, figures stay empty and the error is printed rather than
            // passed on.
            figures = store->keys(user_id, layout);
        } catch (const std::exception& e) {
            // Without figures the learner still gets a drill: the beginner's.
            diagnostic(e.what());
        }
    }
    drill.lesson.name = _("Exercice ciblé");
    drill.lesson.filename = DRILL_FILE;
    drill.lesson.order = 0;
    drill.beginner = too_few_figures(figures);
    if (drill.beginner) {
        const DrawnKeyboard board = drawn_keyboard(layout);
        int start = 0;
        // progression_order ranks the drawn keyboard's keys by their frequency in the prepared
        // words. It also fills start, which is then handed to progression_keys.
        const std::u32string order = progression_order(board, [&](char32_t c) { return words->frequency(c); }, &start);
        const Progression p = progression_keys(order, start, figures, targets);
        drill.keys = p.keys;
        drill.next = p.next;
        drill.lesson.text = build_key_set_drill(*words, p.keys, random);
        drill.lesson.description = fill(_("Débutant : {keys} — une touche de plus dès {cpm} CPM et une précision de {acc} %"),
                                        {{QStringLiteral("keys"), keys_text(p.keys)},
                                         {QStringLiteral("cpm"), targets.cpm},
                                         {QStringLiteral("acc"), targets.accuracy}});
        return drill;
    }
    // The keys missed most; only when none is ever missed, the slowest ones.
    const QList<KeyStore::Figures> ranked = KeyStore::weakest_of(figures, KeyStore::MIN_KEY_COUNT);
    QList<KeyStore::Figures> weak_keys;
    for (const KeyStore::Figures& f : ranked)
        if (f.misses > 0)
            weak_keys << f;
    // When no ranked key has a miss, the first three of the ranking are used instead, or fewer if
    // the ranking is shorter.
    if (weak_keys.isEmpty())
        weak_keys = ranked.mid(0, 3);
    QList<KeyStore::Figures> weak_sequences;
    if (store) {
        try {
            // A failure here only drops the sequences; the drill still aims at the weak keys.
            weak_sequences = store->weakest_sequences(user_id, layout);
        } catch (const std::exception& e) {
            diagnostic(e.what());
        }
    }
    QStringList sequences;
    for (const KeyStore::Figures& f : weak_sequences)
        sequences << f.unit;
    for (const KeyStore::Figures& f : weak_keys) {
        const std::u32string unit = f.unit.toStdU32String();
        // Units longer than one code point are left out, so only single keys reach drill.keys.
        if (unit.size() == 1)
            drill.keys += unit[0];
    }
    // With no keys and no sequences, build_weak_key_drill has no aims, so the repeat penalty alone
    // steers it toward unused words.
    drill.lesson.text = build_weak_key_drill(*words, drill.keys, sequences, random);
    drill.lesson.description = fill(_("Vos touches faibles : {keys}"), {{QStringLiteral("keys"), keys_text(drill.keys)}});
    return drill;
}

} // namespace clavora
