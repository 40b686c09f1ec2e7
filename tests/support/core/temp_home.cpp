#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace clavora::test {

TempHome::TempHome()
    : old_home_(qgetenv("HOME")), old_appdata_(qgetenv("APPDATA")),
      had_home_(qEnvironmentVariableIsSet("HOME")), had_appdata_(qEnvironmentVariableIsSet("APPDATA"))
{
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
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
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
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(size);
}

} // namespace clavora::test
