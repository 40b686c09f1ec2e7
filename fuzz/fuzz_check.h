#pragma once

// What the fuzz targets share: a check that reports and aborts, so libFuzzer keeps the input
// that broke it, and a scratch folder for targets that must go through a file.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);   \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)

namespace clavora::fuzz {

// A folder of its own for the whole run, removed at exit.
inline const QString& scratch_dir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/clavora-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

inline void write_whole(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

inline QByteArray read_whole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace clavora::fuzz
