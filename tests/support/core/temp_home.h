#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace clavora::test {

// A fresh home folder for one test: HOME points into a temporary folder (APPDATA is cleared)
// for the object's lifetime, then both are put back.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return dir_.path(); }
    // ~/.local/share/Clavora inside the temporary home.
    QString app_dir() const;

private:
    QTemporaryDir dir_;
    QByteArray old_home_;
    QByteArray old_appdata_;
    bool had_home_ = false;
    bool had_appdata_ = false;
};

// Path of a fixture file under tests/data.
QString data_path(const QString& relative);

// Whole content of a regular file, or an empty array when it cannot be read. Opened as the
// program opens files, without waiting: a pipe left where a file should be fails at once.
QByteArray read_file(const QString& path);
// Writes a regular file, creating its folder; false (at once) when a pipe or a device is in the way.
bool write_file(const QString& path, const QByteArray& bytes);

// Takes every permission from the file; false when this process reads it all the same (root
// does), so the caller skips what needs an unreadable file.
bool make_unreadable(const QString& path);

// Dates the file's last change an hour back, long past the age at which the program takes a
// temporary of its own for a leftover.
bool make_stale(const QString& path);
// What a program killed while writing leaves in `dir`: the temporary of a write of `name` holding
// `bytes`, never renamed nor removed. Its path.
QString leave_temporary(const QString& dir, const QString& name, const QByteArray& bytes);

// A named pipe at `path`, with its folder; false where the system has none (or it failed).
// Opening it for reading waits for a writer, which is how a careless reader freezes.
bool make_fifo(const QString& path);
// A file of `size` zero bytes that takes no room on disk (where the file system allows it).
bool make_sparse_file(const QString& path, qint64 size);

} // namespace clavora::test
