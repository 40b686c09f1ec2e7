/*
 * Turns a lesson's text into the words a game draws from. word_runs cuts the text into runs of
 * letters. pool_words trims, lower-cases and deduplicates them, with two fallbacks.
 * interleave_by_length then shuffles within length groups so that short, medium and long words
 * alternate.
 */
#include "core/cascade/word_pool.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace clavora {

const std::vector<QString> FALLBACK_WORDS = {
    QStringLiteral("bonjour"), QStringLiteral("chat"),    QStringLiteral("soleil"),
    QStringLiteral("arbre"),   QStringLiteral("maison"),  QStringLiteral("clavier"),
    QStringLiteral("rapide"),  QStringLiteral("précis"),  QStringLiteral("frappe"),
    QStringLiteral("exercice"),
};

namespace {

bool is_word_char(QChar c)
{
    const char16_t u = c.unicode();
    // The Latin-1 range U+00C0 to U+00FF counts, except U+00D7 and U+00F7. The apostrophe and the
    // hyphen also count, so elided and compound forms stay one run.
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= 0xC0 && u <= 0xD6)
        || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0xFF) || u == u'\'' || u == u'-';
}

bool is_edge_char(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('-');
}

QString strip_edges(const QString& run)
{
    qsizetype first = 0;
    qsizetype last = run.size();
    // For example, "-l'eau'" loses the leading "-" and the trailing "'", giving "l'eau". A run
    // made only of edge characters gives an empty string.
    while (first < last && is_edge_char(run[first]))
        ++first;
    while (last > first && is_edge_char(run[last - 1]))
        --last;
    return run.mid(first, last - first);
}

} // namespace

std::vector<QString> word_runs(const QString& text)
{
    std::vector<QString> runs;
    qsizetype start = -1;
    // The loop runs one step past the end, so a run that reaches the end of the text is closed on
    // the i == size step.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inside = i < text.size() && is_word_char(text[i]);
        if (inside && start < 0)
            start = i;
        else if (!inside && start >= 0) {
            runs.push_back(text.mid(start, i - start));
            start = -1;
        }
    }
    return runs;
}

std::vector<QString> pool_words(const QString& text)
{
    const std::vector<QString> runs = word_runs(text);
    std::vector<QString> words;
    QSet<QString> seen;
    for (const QString& run : runs) {
        // "Chat" and "chat" become one entry. Runs that strip down to a single character or
        // nothing are dropped.
        const QString word = strip_edges(run).toLower();
        if (word.size() >= 2 && !seen.contains(word)) {
            seen.insert(word);
            words.push_back(word);
        }
    }
    // The second pass keeps repeats and the unstripped lower-case run, so a text of a few repeated
    // words still fills a pool.
    if (words.size() < 5) {
        words.clear();
        for (const QString& run : runs)
            if (strip_edges(run).size() >= 2)
                words.push_back(run.toLower());
    }
    if (words.empty())
        words = FALLBACK_WORDS;
    return words;
}

std::vector<QString> interleave_by_length(const std::vector<QString>& words, Random& random)
{
    std::array<std::vector<QString>, 3> groups;  // short, medium, long
    for (const QString& w : words)
        groups[w.size() <= 4 ? 0 : w.size() <= 7 ? 1 : 2].push_back(w);
    for (auto& group : groups)
        random.shuffle(group);
    std::vector<QString> pool;
    pool.reserve(words.size());
    const std::size_t rows =
        std::max({groups[0].size(), groups[1].size(), groups[2].size()});
    // For example, groups of sizes 3, 1 and 0 give s0 m0 s1 s2, because a group with no word at
    // row i is skipped.
    for (std::size_t i = 0; i < rows; ++i)
        for (const auto& group : groups)
            if (i < group.size())
                pool.push_back(group[i]);
    return pool;
}

std::vector<QString> build_word_pool(const QString& text, Random& random)
{
    return interleave_by_length(pool_words(text), random);
}

} // namespace clavora
