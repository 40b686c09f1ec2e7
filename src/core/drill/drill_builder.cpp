/*
 * Prepares a word list for a layout and builds drill text from it. prepare_drill_words keeps the
 * typable words along with lower-case copies and per-key counts. build_weak_key_drill greedily
 * picks words so that each weak key and sequence nears a boosted share of the text.
 * build_key_set_drill builds beginner text from words or key groups limited to a given key set.
 * Both builders add pieces while the text is shorter than the requested length, so the last piece
 * may carry it past that length.
 */
#include "core/drill/drill_builder.h"

#include "core/typing/key_guidance.h"

#include <QChar>

#include <algorithm>

namespace clavora {

namespace {

// Candidate words weighed at each step: enough for the rare keys to be met, few enough that a
// drill is built well within a frame.
constexpr int CANDIDATES = 48;
// Sequences follow their keys: they only break ties between words that serve the keys alike.
constexpr double SEQUENCE_WEIGHT = 0.25;
// Below this many fitting words the key-set drill fills in with groups of keys.
constexpr int MIN_FITTING_WORDS = 15;

char32_t lower(char32_t c)
{
    return QChar::toLower(c);
}

qint64 occurrences(const std::u32string& text, const std::u32string& part)
{
    qint64 n = 0;
    // Each search restarts one past the previous hit, so overlapping matches count: "aaa" holds
    // "aa" twice.
    for (std::size_t at = text.find(part); at != std::u32string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

struct Aim {
    std::u32string unit;  // one key or a sequence
    double frequency;     // in plain text of the words
    double weight;
    qint64 count = 0;     // in the drill so far
};

// Sums weight × (count / target − 1)². The target is WEAK_KEY_BOOST × the unit's frequency × the
// drill length, so 0 means every unit is exactly at its target. For example, if the boost were 2,
// frequency 0.05 and length 100 would give a target of 10, and a count of 5 would score 0.25 at
// weight 1.
double score(const std::vector<Aim>& aims, const std::vector<qint64>& added, qint64 length)
{
    double s = 0.0;
    for (std::size_t i = 0; i < aims.size(); ++i) {
        const double aim = WEAK_KEY_BOOST * aims[i].frequency * double(length);
        const double off = double(aims[i].count + added[i]) / aim - 1.0;
        s += aims[i].weight * off * off;
    }
    return s;
}

void append(QString& text, qint64& length, const QString& word, qint64 word_length)
{
    // The separating space counts toward the length, just as new_length counts it for candidates.
    if (!text.isEmpty()) {
        text += u' ';
        ++length;
    }
    text += word;
    length += word_length;
}

} // namespace

double DrillWords::frequency(char32_t key) const
{
    // An empty preparation gives 0 instead of dividing by zero. Spaces are part of total_chars, so
    // a frequency is a share of the words joined by single spaces.
    return total_chars > 0 ? double(key_counts.value(key, 0)) / double(total_chars) : 0.0;
}

DrillWords prepare_drill_words(const QStringList& words, const KeyGuidance& layout)
{
    DrillWords out;
    for (const QString& word : words) {
        const std::u32string chars = word.toStdU32String();
        // A word is dropped whole if it is empty or holds any character the layout cannot type.
        if (chars.empty() || !std::all_of(chars.begin(), chars.end(), [&](char32_t c) { return layout.can_type(c); }))
            continue;
        std::u32string low;
        low.reserve(chars.size());
        for (const char32_t c : chars) {
            low += lower(c);
            // Counts are kept under the lower-case key, so 'A' and 'a' share one count.
            ++out.key_counts[low.back()];
        }
        // A space is counted before every kept word except the first, as if the words were joined
        // by single spaces.
        if (!out.words.isEmpty()) {
            ++out.key_counts[U' '];
            ++out.total_chars;
        }
        out.total_chars += qint64(low.size());
        out.words << word;
        out.lower.push_back(std::move(low));
    }
    return out;
}

double key_frequency(QStringView text, char32_t key)
{
    // Compares case-insensitively over code points. An empty text gives 0.
    const QList<uint> chars = text.toUcs4();
    if (chars.isEmpty())
        return 0.0;
    const char32_t k = lower(key);
    const auto n = std::count_if(chars.begin(), chars.end(), [&](uint c) { return lower(c) == k; });
    return double(n) / double(chars.size());
}

QString build_weak_key_drill(const DrillWords& words, const std::u32string& weak_keys,
                             const QStringList& weak_sequences, Random& random, int length)
{
    if (words.words.isEmpty())
        return {};
    std::vector<Aim> aims;
    for (const char32_t key : weak_keys) {
        const char32_t k = lower(key);
        // Keys that appear in no word get no aim, so no target can be zero.
        if (const double f = words.frequency(k); f > 0.0)
            aims.push_back({std::u32string(1, k), f, 1.0});
    }
    for (const QString& sequence : weak_sequences) {
        const std::u32string seq = sequence.toLower().toStdU32String();
        // Sequences shorter than two code points are skipped.
        if (seq.size() < 2)
            continue;
        qint64 n = 0;
        for (const std::u32string& w : words.lower)
            n += occurrences(w, seq);
        if (n > 0)
            aims.push_back({seq, double(n) / double(words.total_chars), SEQUENCE_WEIGHT});
    }

    QString text;
    qint64 text_length = 0;
    QHash<std::size_t, int> used;
    std::vector<qint64> added(aims.size());
    std::vector<qint64> best_added(aims.size());
    // Each step draws CANDIDATES words at random, repeats possible, and keeps the lowest score.
    // best_added saves the winner's counts because added is overwritten for every candidate.
    while (text_length < length) {
        std::size_t best = 0;
        double best_score = 0.0;
        bool have = false;
        for (int c = 0; c < CANDIDATES; ++c) {
            const std::size_t i = random.index(std::size_t(words.words.size()));
            const std::u32string& w = words.lower[i];
            for (std::size_t a = 0; a < aims.size(); ++a)
                added[a] = aims[a].unit.size() == 1 ? std::count(w.begin(), w.end(), aims[a].unit[0])
                                                    : occurrences(w, aims[a].unit);
            const qint64 new_length = text_length + qint64(w.size()) + (text.isEmpty() ? 0 : 1);
            // A word already in the drill only wins when it serves the aims clearly better.
            const double s = score(aims, added, new_length) + 0.02 * used.value(i, 0);
            if (!have || s < best_score) {
                have = true;
                best = i;
                best_score = s;
                best_added = added;
            }
        }
        for (std::size_t a = 0; a < aims.size(); ++a)
            aims[a].count += best_added[a];
        ++used[best];
        // The original spelling goes into the text, while the counts were taken on the lower-case
        // form.
        append(text, text_length, words.words[qsizetype(best)], qint64(words.lower[best].size()));
    }
    return text;
}

QString build_key_set_drill(const DrillWords& words, const std::u32string& keys, Random& random, int length)
{
    std::u32string set;
    // Keys are lowered and deduplicated in first-seen order. least_used replaces its pick only on
    // a strictly smaller count, so ties go to the earliest key.
    for (const char32_t k : keys)
        if (set.find(lower(k)) == std::u32string::npos)
            set += lower(k);
    if (set.empty())
        return {};
    std::vector<std::size_t> fitting;
    for (std::size_t i = 0; i < words.lower.size(); ++i) {
        const std::u32string& w = words.lower[i];
        // Capitals would need Shift, which a beginner's keys do not include yet.
        if (words.words[qsizetype(i)].toStdU32String() == w
            && std::all_of(w.begin(), w.end(), [&](char32_t c) { return set.find(c) != std::u32string::npos; }))
            fitting.push_back(i);
    }

    QHash<char32_t, qint64> counts;
    auto least_used = [&] {
        char32_t least = set[0];
        for (const char32_t k : set)
            if (counts.value(k, 0) < counts.value(least, 0))
                least = k;
        return least;
    };

    QString text;
    qint64 text_length = 0;
    // A handful of fitting words would come back every other piece: groups then do better.
    const bool words_only = int(fitting.size()) >= MIN_FITTING_WORDS;
    while (text_length < length) {
        std::u32string piece;
        if (words_only) {
            // The word, among a few drawn, that has the key typed least so far.
            const char32_t want = least_used();
            std::size_t pick = fitting[random.index(fitting.size())];
            // Up to eight redraws look for a word that holds the least-typed key. After that, the
            // last draw is used as it is.
            for (int c = 0; c < 8 && words.lower[pick].find(want) == std::u32string::npos; ++c)
                pick = fitting[random.index(fitting.size())];
            piece = words.lower[pick];
        } else {
            const int n = random.randint(2, 5);
            // A group starts with the least-typed key and is filled with random keys from the set,
            // repeats allowed. The shuffle then moves that key to a random place.
            std::vector<char32_t> g{least_used()};
            while (int(g.size()) < n)
                g.push_back(set[random.index(set.size())]);
            random.shuffle(g);
            piece.assign(g.begin(), g.end());
        }
        // Both words and groups update the counts, so every typed character steers least_used.
        for (const char32_t c : piece)
            ++counts[c];
        append(text, text_length, QString::fromStdU32String(piece), qint64(piece.size()));
    }
    return text;
}

} // namespace clavora
