#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

namespace clavora {

// Files the program writes go first to a temporary file of its own in the target's folder, are
// synced to disk, and only then take the target's name: a crash, a kill or a full disk never
// leaves half a file under that name. The temporaries are hidden files named
// ".<name>.clavora-" followed by six letters; nothing else the learner keeps is named so.

// A temporary untouched for this long is the leftover of a program that stopped while writing;
// a younger one may belong to a second Clavora writing at this moment.
inline constexpr qint64 STALE_TEMPORARY_SECONDS = 60;

// One temporary file, removed when the object goes unless it was given its final name.
class PendingFile {
public:
    // Creates a new temporary in `dir`, named after `name` (".<name>.clavora-XXXXXX"), with the
    // permissions a new file gets. ok() tells whether that worked.
    PendingFile(const QString& dir, const QString& name);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool ok() const { return _error.isEmpty(); }
    // The system's reason for the first failure; empty while all went well.
    const QString& error() const { return _error; }
    const QString& path() const { return _path; }

    // Writes the whole content (or its end, after append) and syncs it to disk.
    bool write(const QByteArray& bytes);
    // Writes a part of the content, for a file produced piece by piece; write() gives the last.
    bool append(const QByteArray& bytes);
    // Gives the file the name `target`, replacing what is there (a file's permissions are kept).
    bool replace(const QString& target);
    // Gives the file the name `target` only if no entry has that name; false with taken() when
    // one has.
    bool rename_new(const QString& target);
    bool taken() const { return _taken; }

private:
    QFile _file;
    QString _path;
    QString _error;
    bool _done = false;
    bool _taken = false;

    bool _fail(const QString& reason);
};

// The file a write of `path` replaces: a link is followed to its last target, as an editor saving
// the link would. Empty, with the system's reason in `error`, when it is a folder.
QString write_target(const QString& path, QString* error);

// Writes `bytes` to `path` whole or not at all, through a PendingFile. A link to a file is
// written through (the link stays). Returns the system's reason on failure, an empty text on
// success.
QString write_file_safely(const QString& path, const QByteArray& bytes);

// True for the names PendingFile gives its temporaries.
bool is_pending_file_name(const QString& file_name);

// Removes the temporaries of PendingFile that a stopped program left in `dir`: regular files
// only (never a link or a folder), untouched for STALE_TEMPORARY_SECONDS before `now`.
void remove_stale_temporaries(const QString& dir, const QDateTime& now = QDateTime::currentDateTimeUtc());
// The same for one entry met while listing a folder: true when `file_name` looks like such a
// temporary (removed or not), so that the caller passes over it.
bool sweep_if_temporary(const QString& dir, const QString& file_name, const QDateTime& now);

// LF line breaks as the platform writes text files (CR LF on Windows).
QByteArray with_platform_line_breaks(QByteArray lf_text);

} // namespace clavora
