/*
 * Gives each test a private home by pointing HOME at a QTemporaryDir, and builds the awkward files
 * the program must withstand: unreadable files, stale or abandoned temporaries, named pipes and
 * sparse files. TempHome reads whether HOME and APPDATA were set in its initialisers, before the
 * constructor body changes them, so the destructor can restore or unset each.
 */
#include "temp_home.h"

#include "core/file_read.h"
#include "core/safe_write.h"

#include <QDateTime>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace clavora::test {

TempHome::TempHome()
    : old_home_(qgetenv("HOME")), old_appdata_(qgetenv("APPDATA")),
      had_home_(qEnvironmentVariableIsSet("HOME")), had_appdata_(qEnvironmentVariableIsSet("APPDATA"))
{
    // dir_ is a member built before the body runs, so its folder already exists here.
    qputenv("HOME", dir_.path().toLocal8Bit());
    qunsetenv("APPDATA");
}

TempHome::~TempHome()
{
    if (had_home_) qputenv("HOME", old_home_); else qunsetenv("HOME");
    if (had_appdata_) qputenv("APPDATA", old_appdata_);
}

QString TempHome::app_dir() const
{
    return dir_.path() + QStringLiteral("/.local/share/Clavora");
}

QString data_path(const QString& relative)
{
    return QStringLiteral(CLAVORA_TEST_DATA_DIR "/") + relative;
}

QByteArray read_file(const QString& path)
{
    // Reads stop at 1 GiB (1 << 30 bytes); any failure gives an empty array, the same as an empty
    // file.
    const FileRead read = read_regular_file(path, qint64(1) << 30);
    return read.ok() ? read.bytes : QByteArray();
}

bool write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Opening a pipe for writing waits for a reader.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile())
        return false;
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool make_unreadable(const QString& path)
{
    // An empty permission set takes read, write and execute from everyone.
    if (!QFile::setPermissions(path, QFileDevice::Permissions()))
        return false;
#if defined(Q_OS_UNIX)
    // Root reads past permissions, so the file stays stripped but the caller is told to skip.
    if (::geteuid() == 0)
        return false;
#endif
    return read_regular_file(path, qint64(1) << 30).failure == FileRead::Failure::NoPermission;
}

bool make_stale(const QString& path)
{
    QFile f(path);
    // setFileTime needs an open file; only a regular file is opened.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadWrite))
        return false;
    return f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
}

QString leave_temporary(const QString& dir, const QString& name, const QByteArray& bytes)
{
    // Never destroyed, as the writer of a killed program never gets to clean up.
    auto* pending = new PendingFile(dir, name);
    pending->write(bytes);
    return pending->path();
}

bool make_fifo(const QString& path)
{
#if defined(Q_OS_UNIX)
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}

bool make_sparse_file(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Growing an empty file by resize leaves a hole where the file system supports it.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(size);
}

} // namespace clavora::test
