#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace clavora {

// A lesson file could not be opened, or an import could not complete. message() is the text
// meant for the learner (already translated).
class LessonError : public std::runtime_error {
public:
    explicit LessonError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// One lesson file, parsed when constructed: a snapshot, later changes to the file are not seen.
class Lesson {
public:
    // An empty lesson held in memory only (no file behind it).
    Lesson() = default;
    // Reads and parses the file at once, decomposed accents composed (NFC). Throws LessonError
    // when the file cannot be opened (missing, no permission, a folder), is no regular file once
    // links are followed (a pipe, a device) or is larger than 64 MiB; any content that can be
    // read gives a lesson.
    explicit Lesson(const QString& filepath);

    QString filepath;
    QString filename;     // without folder; the key of the lesson's progress in the database
    QString name;         // display name
    int order = 999;      // suggested position
    QString description;  // one line
    QString text;         // lines separated by LF, never a CR

    // The first 80 characters of the text, with "…" after them when the text is longer.
    QString preview() const;
    // Characters (code points, not UTF-16 units) of the text.
    qsizetype char_count() const;
    // True for the files the program ships: the name before its extension begins with two
    // decimal digits and an underscore ("01_rangee_base_index.txt").
    bool is_builtin() const;

private:
    void _parse(const QString& content);
};

// The lesson folder: lists its lessons in teaching order and imports outside text files into it.
class LessonManager {
public:
    explicit LessonManager(QString lessons_dir);

    // Every readable entry of the folder whose name ends in ".txt", read afresh (a file whose
    // stamp has not changed since the last call keeps its lesson), sorted by order, then name
    // in code point order; equal keys keep the folder's listing order. Unreadable
    // entries are left out. Temporaries that a stopped import left behind are removed.
    std::vector<Lesson> get_all() const;
    // The lesson of that file name in the folder, or no value when there is no such entry or the
    // name is not a plain file name (a path cannot reach outside the folder). Throws LessonError
    // when the entry exists but cannot be opened.
    std::optional<Lesson> get_by_file(const QString& filename) const;
    // Copies a text file into the folder as UTF-8, accents composed (NFC), and returns the new
    // lesson's display name.
    // The copy is named after the source, with ".txt" when the source lacks it and "_1", "_2"...
    // when taken; an existing entry is never overwritten and the source is never changed. The
    // copy appears under its name only once it is complete.
    // Throws LessonError, naming the file and the reason, when the source cannot be read (missing,
    // forbidden, a folder, a pipe or a device, without waiting on it) or is larger than 64 MiB;
    // and when the copy cannot be written.
    // `adjust`, when given, gets the text lines of the file (header and comment lines left out),
    // joined by line feeds, and returns them changed, line for line, before the copy is written.
    QString import_txt(const QString& filepath, const std::function<QString(const QString&)>& adjust = {}) const;

    QString lessons_dir;

    // What a file was when it was last read: a file whose size, change times or identity differ
    // is read again. get_all keeps the lessons of unchanged files instead of parsing a thousand
    // files at every showing of the lessons page.
    struct FileStamp {
        qint64 size = -1;
        qint64 modified_ns = 0;
        qint64 changed_ns = 0;
        quint64 identity = 0;
        bool operator==(const FileStamp&) const = default;
    };

private:
    struct ReadLesson {
        FileStamp stamp;
        Lesson lesson;
    };
    mutable QHash<QString, ReadLesson> _read;  // by path, from the last get_all
    mutable std::vector<QString> _listing;     // the paths it read, in the folder's order
    mutable std::vector<Lesson> _sorted;       // and what it returned
};

} // namespace clavora
