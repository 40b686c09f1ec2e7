#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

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

} // namespace clavora::test
