/*
 * Finds and reads a language's word list. The language picks candidate dictionary paths, and each
 * file is read whole or in bounded slices. Its lines are decoded, normalized, filtered and
 * deduplicated. The first file that yields words is cached for the run by language and directory.
 */
#include "core/drill/word_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace clavora {

namespace {

constexpr int MAX_WORD_LETTERS = 20;

QString decoded_line(QByteArrayView line)
{
    // A stateless decoder per line, so a bad line falls back to Latin-1 on its own without
    // affecting the next.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(line);
    if (utf8.hasError())
        text = QString::fromLatin1(line.data(), line.size());
    return text;
}

bool is_word(const QString& word)
{
    if (word.isEmpty())
        return false;
    int letters = 0;
    // Counted in code points, so a letter outside the BMP counts once toward the limit.
    for (const char32_t c : word.toUcs4()) {
        if (!QChar::isLetter(c))
            return false;
        ++letters;
    }
    return letters <= MAX_WORD_LETTERS;
}

// Whole lines of the file: all of it when it is small, else slices spread over its length, each
// without the broken lines at its ends.
QList<QByteArray> bounded_chunks(QFile& file)
{
    const qint64 size = file.size();
    if (size <= WORD_LIST_READ_LIMIT)
        return {file.read(WORD_LIST_READ_LIMIT)};
    QList<QByteArray> chunks;
    // With the 2 MiB limit and 16 slices, each slice is 128 KiB, taken at every sixteenth of the
    // file: an 8 MiB file is read at 0, 512 KiB, 1 MiB and so on.
    const qint64 slice = WORD_LIST_READ_LIMIT / WORD_LIST_SLICES;
    for (int i = 0; i < WORD_LIST_SLICES; ++i) {
        const qint64 at = size / WORD_LIST_SLICES * i;
        if (!file.seek(at))
            break;
        QByteArray bytes = file.read(slice);
        if (bytes.isEmpty())
            break;
        if (i > 0) {
            // A slice after the first starts mid-line, so its bytes up to the first newline go;
            // one that stops before the file's end likewise loses its tail after the last newline,
            // and a slice with no newline becomes empty.
            const qsizetype first = bytes.indexOf('\n');
            bytes = first < 0 ? QByteArray() : bytes.mid(first + 1);
        }
        if (at + slice < size) {
            const qsizetype last = bytes.lastIndexOf('\n');
            bytes.truncate(last < 0 ? 0 : last);
        }
        chunks << bytes;
    }
    return chunks;
}

} // namespace

QStringList word_list_files(const QString& language, const QString& dict_dir)
{
    static const QHash<QString, QStringList> FILES = {
        {QStringLiteral("fr"), {QStringLiteral("french")}},
        {QStringLiteral("de"), {QStringLiteral("ngerman"), QStringLiteral("ogerman"), QStringLiteral("swiss")}},
        {QStringLiteral("en"), {QStringLiteral("american-english"), QStringLiteral("british-english"),
                                QStringLiteral("canadian-english")}},
        {QStringLiteral("es"), {QStringLiteral("spanish")}},
        {QStringLiteral("it"), {QStringLiteral("italian")}},
        {QStringLiteral("nl"), {QStringLiteral("dutch")}},
        {QStringLiteral("lb"), {QStringLiteral("ngerman"), QStringLiteral("ogerman"), QStringLiteral("swiss")}},
        {QStringLiteral("oc"), {QStringLiteral("french")}},
        {QStringLiteral("co"), {QStringLiteral("french")}},
    };
    // fr_FR and de-CH give fr and de; an unknown code such as pt falls back to the French list,
    // and the system's words file ends every list.
    const QString code = language.section(u'_', 0, 0).section(u'-', 0, 0).toLower();
    QStringList names = FILES.value(code, {QStringLiteral("french")});
    names << QStringLiteral("words");
    QStringList paths;
    const QDir dir(dict_dir);
    for (const QString& name : names)
        paths << dir.filePath(name);
    return paths;
}

WordList read_word_list(const QString& path)
{
    WordList list;
    // Only a regular file once links are followed: a pipe would wait for a writer for ever.
    const QFileInfo info(path);
    if (!info.exists() || !QFileInfo(info.canonicalFilePath()).isFile())
        return list;
    QFile file(info.canonicalFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return list;
    QSet<QString> seen;
    const QList<QByteArray> chunks = bounded_chunks(file);
    // Each slice gets its share of the words, so a list of short words still reaches its end.
    const qsizetype per_chunk = WORD_LIST_MAX_WORDS / std::max<qsizetype>(chunks.size(), 1);
    for (const QByteArray& chunk : chunks) {
        // The limit is counted from the words kept so far, so duplicates and rejected lines do not
        // use up a slice's share.
        const qsizetype limit = list.words.size() + per_chunk;
        for (const QByteArray& line : chunk.split('\n')) {
            if (list.words.size() >= limit)
                break;
            // Trimming drops the carriage return of a CRLF line; NFC makes a precomposed and a
            // decomposed é one entry.
            const QString word = decoded_line(line).trimmed().normalized(QString::NormalizationForm_C);
            if (is_word(word) && !seen.contains(word)) {
                seen.insert(word);
                list.words << word;
            }
        }
    }
    if (!list.words.isEmpty())
        list.source = path;
    return list;
}

std::shared_ptr<const WordList> cached_word_list(const QString& language, const QString& dict_dir)
{
    static QHash<QString, std::shared_ptr<const WordList>> cache;
    const QString key = language + u'\n' + dict_dir;
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    auto found = std::make_shared<WordList>();
    for (const QString& path : word_list_files(language, dict_dir)) {
        WordList list = read_word_list(path);
        if (!list.words.isEmpty()) {
            *found = std::move(list);
            break;
        }
    }
    // An empty result is cached too, so a missing dictionary is not searched again for the same
    // language and directory.
    cache.insert(key, found);
    return found;
}

} // namespace clavora
