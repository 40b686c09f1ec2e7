#include "core/lessons/lessons.h"

#include "core/file_read.h"
#include "core/i18n.h"
#include "core/lessons/text_decode.h"
#include "core/safe_write.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <climits>

namespace clavora {

namespace {

constexpr qsizetype PREVIEW_LENGTH = 80;

// Every line boundary a text file may carry: LF, CR, VT, FF, the separators FS, GS and RS, NEL
// and the Unicode line and paragraph separators (a CR LF pair is handled by the caller).
bool is_line_boundary(char16_t c)
{
    switch (c) {
    case u'\n': case u'\r': case 0x0B: case 0x0C: case 0x1C: case 0x1D: case 0x1E:
    case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// Everything before the last dot: the name without its extension.
QStringView stem_of(QStringView file_name)
{
    const qsizetype dot = file_name.lastIndexOf(u'.');
    return dot < 0 ? file_name : file_name.left(dot);
}

// Units taken by the code point at i (two for a surrogate pair).
qsizetype code_point_width(QStringView s, qsizetype i)
{
    return (QChar::isHighSurrogate(s[i].unicode()) && i + 1 < s.size()
            && QChar::isLowSurrogate(s[i + 1].unicode()))
        ? 2 : 1;
}

// A run of decimal digits (any script) as a number; a run too long for an int stops at INT_MAX
// rather than wrapping into a negative order.
int parse_decimal(QStringView digits)
{
    long long value = 0;
    for (const char32_t c : digits.toUcs4()) {
        value = value * 10 + QChar::digitValue(c);
        if (value >= INT_MAX)
            return INT_MAX;
    }
    return int(value);
}

// "#", "Le", "ç" or "c", "on", a number, a hyphen or en dash, the title.
const QRegularExpression& title_pattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(#\s*Le[\x{E7}c]on\s+(\d+)\s*[\-\x{2013}]\s*(.+)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& order_pattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(:\s*(\d+))"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Negative, zero or positive as a is before, equal to or after b in code point order. Plain
// UTF-16 order would put U+1F600 before U+FF21; lifting surrogates above the rest of the BMP
// gives code point order without decoding.
int compare_code_points(QStringView a, QStringView b)
{
    const auto key = [](char16_t u) -> unsigned {
        if (u >= 0xE000)
            return u - 0x800u;
        if (u >= 0xD800)
            return u + 0x2000u;
        return u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned ka = key(a[i].unicode());
        const unsigned kb = key(b[i].unicode());
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QString cr_to_lf(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r') {
            out += u'\n';
            if (i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool entry_exists(const QString& path)
{
    // A dangling link counts as taken: writing through it would land outside the folder.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

LessonError::LessonError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

Lesson::Lesson(const QString& path)
    : filepath(path), filename(QFileInfo(path).fileName())
{
    const FileRead read = read_regular_file(path, LESSON_SIZE_LIMIT);
    if (!read.ok()) {
        throw LessonError(fill(_("Impossible d'ouvrir la leçon {file} : {reason}"),
                               {{QStringLiteral("file"), filename},
                                {QStringLiteral("reason"), read_failure_text(read, LESSON_SIZE_LIMIT)}}));
    }
    const QByteArray& bytes = read.bytes;

    // Files that are not valid UTF-8 are almost always Latin-1 or Windows-1252 written by an
    // older editor; reading the whole file as Latin-1 keeps their accented letters.
    const QByteArrayView view(bytes);
    const std::optional<QString> utf8 = decode_utf8_strict(has_utf8_bom(view) ? view.sliced(3) : view);
    // Composed at once, so the character count shown and the text practised agree.
    _parse((utf8 ? *utf8 : QString::fromLatin1(bytes)).normalized(QString::NormalizationForm_C));
}

void Lesson::_parse(const QString& content)
{
    // Built by appending so that a file of several megabytes stays linear.
    QString body;
    body.reserve(content.size());
    bool has_text_line = false;

    const QStringView all(content);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && !is_line_boundary(all[end].unicode()))
            ++end;
        const QStringView line = all.sliced(start, end - start);
        start = end + 1;
        if (end + 1 < all.size() && all[end] == u'\r' && all[end + 1] == u'\n')
            ++start;

        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u"# Leçon") || trimmed.startsWith(u"# Lesson")) {
            const QRegularExpressionMatch match = title_pattern().match(trimmed);
            if (match.hasMatch()) {
                order = parse_decimal(match.capturedView(1));
                name = match.capturedView(2).trimmed().toString();
            } else {
                name = trimmed.sliced(2).trimmed().toString();
            }
        } else if (trimmed.startsWith(u"# Ordre")) {
            const QRegularExpressionMatch match = order_pattern().match(trimmed);
            if (match.hasMatch())
                order = parse_decimal(match.capturedView(1));
        } else if (trimmed.startsWith(u"# Description")) {
            const qsizetype colon = trimmed.indexOf(u':');
            description = (colon < 0 ? trimmed : trimmed.sliced(colon + 1).trimmed()).toString();
        } else if (trimmed.startsWith(u'#')) {
            continue;
        } else {
            if (has_text_line)
                body += u'\n';
            body += line;
            has_text_line = true;
        }
    }

    // Every line boundary, CR included, was consumed above, so the text holds only LF.
    text = std::move(body).trimmed();
    if (name.isEmpty())
        name = stem_of(filename).toString().replace(u'_', u' ').trimmed();
}

QString Lesson::preview() const
{
    qsizetype cut = 0;
    for (qsizetype taken = 0; cut < text.size() && taken < PREVIEW_LENGTH; ++taken)
        cut += code_point_width(text, cut);
    if (cut >= text.size())
        return text;
    return text.left(cut) + u'…';
}

qsizetype Lesson::char_count() const
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); i += code_point_width(text, i))
        ++count;
    return count;
}

bool Lesson::is_builtin() const
{
    const QList<uint> head = stem_of(filename).left(6).toUcs4();
    return head.size() >= 3 && QChar::isDigit(char32_t(head[0])) && QChar::isDigit(char32_t(head[1]))
        && head[2] == u'_';
}

LessonManager::LessonManager(QString dir)
    : lessons_dir(std::move(dir))
{
}

namespace {

// The stamp of the file `path` leads to (links followed, as reading follows them); none when it
// cannot be had, and the file is then read every time.
std::optional<LessonManager::FileStamp> stamp_of(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return LessonManager::FileStamp{.size = qint64(st.st_size),
                                    .modified_ns = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                    .changed_ns = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
                                    .identity = quint64(st.st_ino) ^ (quint64(st.st_dev) << 48)};
#else
    // Millisecond times only: a file rewritten at the same size within a millisecond would go
    // unnoticed, so nothing is kept here.
    Q_UNUSED(path);
    return std::nullopt;
#endif
}

} // namespace

std::vector<Lesson> LessonManager::get_all() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Side by side: each lesson listed, its path and its stamp.
    std::vector<Lesson> lessons;
    std::vector<QString> listing;
    std::vector<std::optional<FileStamp>> stamps;
    // Whether the folder holds exactly the files of the last call, unchanged, in the same order:
    // the sorted list of then is the answer.
    bool same = true;
    QDirIterator it(lessons_dir,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        // Temporaries that a stopped import left behind go in the same pass over the folder.
        if (sweep_if_temporary(lessons_dir, name, now) || !name.endsWith(QLatin1String(".txt"), Qt::CaseSensitive))
            continue;
        const QString path = it.filePath();
        const std::optional<FileStamp> stamp = stamp_of(path);
        if (const auto known = _read.constFind(path); stamp && known != _read.cend() && known->stamp == *stamp) {
            same = same && listing.size() < _listing.size() && _listing[listing.size()] == path;
            lessons.push_back(known->lesson);
        } else {
            same = false;
            try {
                lessons.emplace_back(path);
            } catch (const LessonError&) {
                // A folder named x.txt or a file we may not read is simply not a lesson.
                continue;
            }
        }
        listing.push_back(path);
        stamps.push_back(stamp);
    }
    if (same && listing.size() == _listing.size())
        return _sorted;
    _read.clear();
    for (std::size_t i = 0; i < lessons.size(); ++i)
        if (stamps[i])
            _read.insert(listing[i], ReadLesson{*stamps[i], lessons[i]});
    _listing = std::move(listing);
    std::stable_sort(lessons.begin(), lessons.end(), [](const Lesson& a, const Lesson& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return compare_code_points(a.name, b.name) < 0;
    });
    _sorted = lessons;
    return lessons;
}

std::optional<Lesson> LessonManager::get_by_file(const QString& filename) const
{
    // The name usually comes from the progress database; it must not lead out of the folder.
    if (filename.isEmpty() || filename == u"." || filename == u".." || filename.contains(QChar(0))
        || QFileInfo(filename).fileName() != filename)
        return std::nullopt;
    const QString path = QDir(lessons_dir).filePath(filename);
    if (!entry_exists(path))
        return std::nullopt;
    return Lesson(path);
}

namespace {

// The content with its text lines passed through `adjust`; as it was if the line count changes.
QString adjust_text_lines(const QString& content, const std::function<QString(const QString&)>& adjust)
{
    QStringList lines = content.split(u'\n');
    QList<qsizetype> text_rows;
    QStringList text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].trimmed().startsWith(u'#')) {
            text_rows << i;
            text << lines[i];
        }
    }
    const QStringList changed = adjust(text.join(u'\n')).split(u'\n');
    if (changed.size() != text.size())
        return content;
    for (qsizetype k = 0; k < text_rows.size(); ++k)
        lines[text_rows[k]] = changed[k];
    return lines.join(u'\n');
}

} // namespace

QString LessonManager::import_txt(const QString& filepath, const std::function<QString(const QString&)>& adjust) const
{
    const QString source_name = QFileInfo(filepath).fileName();
    // A pipe or a device chosen in the file chooser is refused before anything waits on it.
    const FileRead read = read_regular_file(filepath, LESSON_SIZE_LIMIT);
    if (!read.ok()) {
        throw LessonError(fill(_("Impossible de lire le fichier {file} : {reason}."),
                               {{QStringLiteral("file"), source_name},
                                {QStringLiteral("reason"), read_failure_text(read, LESSON_SIZE_LIMIT)}}));
    }
    const QByteArray& bytes = read.bytes;

    // UTF-8 (with or without a byte-order mark), then Windows-1252, then Latin-1, which takes
    // any byte.
    const QByteArrayView view(bytes);
    std::optional<QString> content = decode_utf8_strict(has_utf8_bom(view) ? view.sliced(3) : view);
    if (!content)
        content = decode_windows1252(view);
    if (!content)
        content = QString::fromLatin1(bytes);
    // Decomposed accents (a letter, then a combining mark) are stored composed: the copy then
    // holds the characters a keyboard types, and the offer of replacements sees whole letters.
    QString lf_content = cr_to_lf(content->normalized(QString::NormalizationForm_C));
    if (adjust)
        lf_content = adjust_text_lines(lf_content, adjust);
    const QByteArray out = with_platform_line_breaks(lf_content.toUtf8());

    const auto write_failed = [](const QString& reason) {
        return LessonError(fill(_("Impossible d'enregistrer la leçon : {reason}"),
                                {{QStringLiteral("reason"), reason}}));
    };
    // The copy is written whole under a temporary name and only then given its lesson name, so a
    // kill or a full disk never leaves half a lesson in the list; one left by a killed program
    // is removed by a later listing.
    const QDir dir(lessons_dir);
    PendingFile pending(lessons_dir, QStringLiteral("import"));
    if (!pending.write(out))
        throw write_failed(pending.error());

    // Only ".txt" files are listed, so whatever the source's extension, the copy gets ".txt".
    const QString base = stem_of(source_name).toString();
    QString dest_path = dir.filePath(base + QStringLiteral(".txt"));
    // An existing entry is never replaced: its name is skipped, even one taken at the last moment.
    for (int counter = 1; !pending.rename_new(dest_path); ++counter) {
        if (!pending.taken())
            throw write_failed(pending.error());
        dest_path = dir.filePath(base + u'_' + QString::number(counter) + QStringLiteral(".txt"));
    }

    const Lesson lesson(dest_path);
    return lesson.name.isEmpty() ? base : lesson.name;
}

} // namespace clavora
