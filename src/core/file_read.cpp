/*
 * Reads a whole file into memory under a size cap and reports the outcome as a FileRead: either
 * the bytes, or a failure kind with the system's text when opening or reading fails.
 * read_regular_file passes straight to read_platform. On Unix, read_platform opens without
 * blocking, asks the open descriptor what it is and reads until end of file. Elsewhere it checks
 * the path with QFileInfo first, then reads at most limit + 1 bytes. read_failure_text turns the
 * failure kind into a translated clause and falls back on the stored reason.
 */
#include "core/file_read.h"

#include "core/i18n.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace clavora {

namespace {

// A failure result carries empty bytes, so callers test ok() rather than the content.
FileRead failed(FileRead::Failure failure, const QString& reason = QString())
{
    FileRead read;
    read.failure = failure;
    read.reason = reason;
    return read;
}

#if defined(Q_OS_UNIX)

QString errno_text(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The reasons a learner meets when choosing a file get words of their own; the system's text
// would come in the system's language, not the interface's, and in its jargon.
FileRead open_failed(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return failed(FileRead::Failure::Missing, errno_text(error));
    case EACCES:
    case EPERM:
        return failed(FileRead::Failure::NoPermission, errno_text(error));
    case EISDIR:
        return failed(FileRead::Failure::IsFolder, errno_text(error));
    default:
        return failed(FileRead::Failure::CannotOpen, errno_text(error));
    }
}

// Opening without waiting and asking the opened file what it is leaves no gap between the
// check and the read: a pipe opened this way returns at once, and is then refused.
FileRead read_platform(const QString& path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    // A signal during open yields EINTR with nothing opened, so the call is repeated.
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return open_failed(errno);
    // Closes the descriptor on every return below, the failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return open_failed(errno);
    if (S_ISDIR(info.st_mode))
        return open_failed(EISDIR);
    if (!S_ISREG(info.st_mode))
        return failed(FileRead::Failure::NotAFile);
    // Refused before any buffer is allocated, so an oversized file costs no memory.
    if (info.st_size > limit)
        return failed(FileRead::Failure::TooLarge);

    FileRead read;
    // One byte past the limit tells a file that grew since fstat from one that fits exactly.
    read.bytes.resize(qsizetype(info.st_size) + 1);
    qint64 filled = 0;
    for (;;) {
        // A full buffer grows to twice its size plus 4096, capped at limit + 1. For example, a
        // 100-byte file under a 64 MiB limit starts with 101 bytes, then grows to min(64 MiB + 1,
        // 4298) = 4298.
        if (filled == read.bytes.size()) {
            // A full buffer of limit + 1 bytes means the file now holds more than the limit.
            if (filled > limit)
                return failed(FileRead::Failure::TooLarge);
            read.bytes.resize(qsizetype(std::min<qint64>(limit + 1, filled * 2 + 4096)));
        }
        const ssize_t got = ::read(fd, read.bytes.data() + filled, size_t(read.bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failed(FileRead::Failure::ReadError, errno_text(errno));
        }
        // Zero bytes read marks the end of the file.
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > limit)
        return failed(FileRead::Failure::TooLarge);
    // Drops the unused tail of the buffer, including the extra byte when the file ended exactly at
    // its fstat size.
    read.bytes.truncate(qsizetype(filled));
    return read;
}

#else

FileRead read_platform(const QString& path, qint64 limit)
{
    QFile file(path);
    const QFileInfo info(path);  // follows links
    if (!info.exists())
        return failed(FileRead::Failure::Missing, QString());
    if (info.isDir())
        return failed(FileRead::Failure::IsFolder, QString());
    if (!info.isFile())
        return failed(FileRead::Failure::NotAFile);
    if (!file.open(QIODevice::ReadOnly)) {
        // The readable flag decides whether a refused open counts as a permission matter or as
        // another cause.
        const auto failure = info.isReadable() ? FileRead::Failure::CannotOpen : FileRead::Failure::NoPermission;
        return failed(failure, file.errorString());
    }
    if (file.size() > limit)
        return failed(FileRead::Failure::TooLarge);
    FileRead read;
    // Asking for one byte past the limit shows a file that grew after the size check.
    read.bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return failed(FileRead::Failure::ReadError, file.errorString());
    if (read.bytes.size() > limit)
        return failed(FileRead::Failure::TooLarge);
    return read;
}

#endif

} // namespace

FileRead read_regular_file(const QString& path, qint64 limit)
{
    return read_platform(path, limit);
}

QString read_failure_text(const FileRead& read, qint64 limit)
{
    switch (read.failure) {
    case FileRead::Failure::None:
        return QString();
    case FileRead::Failure::Missing:
        return _("le fichier n'existe pas");
    case FileRead::Failure::NoPermission:
        return _("vous n'avez pas le droit de le lire");
    case FileRead::Failure::IsFolder:
        return _("c'est un dossier");
    case FileRead::Failure::NotAFile:
        return _("ce n'est pas un fichier ordinaire");
    case FileRead::Failure::TooLarge:
        // The limit is shown in whole MiB, rounded down: 64 << 20 gives "64".
        return fill(_("il dépasse {size} Mio"),
                    {{QStringLiteral("size"), QString::number(limit >> 20)}});
    // These kinds have no clause of their own, so the system's words kept in reason are returned.
    case FileRead::Failure::CannotOpen:
    case FileRead::Failure::ReadError:
        break;
    }
    return read.reason;
}

} // namespace clavora
