#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace clavora {

// The files the program reads lie in folders the learner fills by hand: an entry there may be a
// named pipe (opening it waits for a writer for ever), a link to /dev/zero (reading it never
// ends) or a file of many gigabytes. These limits admit any real text with a wide margin.
inline constexpr qint64 LESSON_SIZE_LIMIT = qint64(64) << 20;     // 64 MiB
inline constexpr qint64 CONFIG_SIZE_LIMIT = qint64(16) << 20;     // 16 MiB
inline constexpr qint64 CATALOGUE_SIZE_LIMIT = qint64(64) << 20;  // 64 MiB

struct FileRead {
    enum class Failure {
        None,
        Missing,       // no such file (or a folder on its path is missing)
        NoPermission,  // the file exists but this user may not read it
        IsFolder,      // a folder, not a file
        CannotOpen,    // any other reason the system gives for not opening it
        NotAFile,      // a pipe, a device, a socket (after following links)
        TooLarge,      // larger than the limit asked for
        ReadError      // opened, but a read failed
    };

    QByteArray bytes;  // the whole content when failure is None
    Failure failure = Failure::None;
    QString reason;    // the system's own words for every failure to open or read

    bool ok() const { return failure == Failure::None; }
};

// Reads a whole regular file (links followed) of at most `limit` bytes, without ever waiting on
// a pipe or reading a device.
FileRead read_regular_file(const QString& path, qint64 limit);

// The failure of `read` as a short clause for the learner, in the interface language ("le fichier
// n'existe pas", "c'est un dossier", "il dépasse 64 Mio"...); the system's own words only for
// the rare failures that have no clause of their own.
QString read_failure_text(const FileRead& read, qint64 limit);

} // namespace clavora
