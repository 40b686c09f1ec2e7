/*
 * Writes files whole or not at all by going through a hidden temporary in the same folder.
 * PendingFile creates the temporary; write, or append followed by write, fills and syncs it;
 * replace or rename_new moves it under the final name, after which the destructor no longer
 * deletes it. Every step checks ok() first, and _fail keeps only the first reason, so a chain of
 * calls reports the earliest failure. write_file_safely ties these steps together after
 * write_target resolves links. The sweeping helpers find and delete temporaries a stopped program
 * left, using the name pattern the constructor produces.
 */
#include "core/safe_write.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace clavora {

namespace {

constexpr int RANDOM_LETTERS = 6;

QString random_letters()
{
    // Exactly 52 letters, matching bounded(52) and the [A-Za-z]{6} pattern that
    // is_pending_file_name checks.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString out;
    for (int i = 0; i < RANDOM_LETTERS; ++i)
        out += QLatin1Char(letters[QRandomGenerator::global()->bounded(52)]);
    return out;
}

std::filesystem::path native_path(const QString& path)
{
    // Built from UTF-16 so that accented names do not pass through the local 8-bit encoding.
    return std::filesystem::path(path.toStdU16String());
}

// On disk before the rename: otherwise a power cut right after it can leave the new name empty.
bool sync_to_disk(QFile& file, QString* reason)
{
#if defined(Q_OS_UNIX)
    int result = 0;
    do {
        // fsync is retried when a signal interrupts it (EINTR); any other error is reported with
        // its system text.
        result = ::fsync(file.handle());
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
#else
    Q_UNUSED(file);
    Q_UNUSED(reason);
#endif
    return true;
}

bool entry_exists(const QString& path)
{
    const QFileInfo info(path);
    // A dangling link still occupies the name even though exists() follows it and reports false.
    return info.exists() || info.isSymLink();
}

} // namespace

PendingFile::PendingFile(const QString& dir, const QString& name)
{
    const QString head = QDir(dir).filePath(u'.' + name + QStringLiteral(".clavora-"));
    // A name taken by chance (or by a second program) is simply drawn again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        _file.setFileName(head + random_letters());
        // NewOnly fails when the name exists, so two writers never share a temporary.
        if (_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            _path = _file.fileName();
            return;
        }
        // A failure while the name is still free is not a collision (no permission, a full disk),
        // so drawing another name cannot help.
        if (!entry_exists(_file.fileName())) {
            _error = _file.errorString();
            return;
        }
    }
    _error = QStringLiteral("no free temporary name in ") + dir;
}

PendingFile::~PendingFile()
{
    _file.close();
    // A temporary that was never created, or that already took its final name, is left alone.
    if (!_done && !_path.isEmpty())
        QFile::remove(_path);
}

bool PendingFile::_fail(const QString& reason)
{
    // Later failures do not overwrite the first reason.
    if (_error.isEmpty())
        _error = reason;
    return false;
}

bool PendingFile::append(const QByteArray& bytes)
{
    if (!ok())
        return false;
    // write() closes the file, so an append after it fails here.
    if (!_file.isOpen())
        return _fail(QStringLiteral("written twice"));
    if (_file.write(bytes) != bytes.size())
        return _fail(_file.errorString());
    return true;
}

bool PendingFile::write(const QByteArray& bytes)
{
    if (!append(bytes))
        return false;
    if (!_file.flush())
        return _fail(_file.errorString());
    QString reason;
    // Synced before closing, while the handle is still valid.
    if (!sync_to_disk(_file, &reason))
        return _fail(reason);
    _file.close();
    if (_file.error() != QFileDevice::NoError)
        return _fail(_file.errorString());
    return true;
}

bool PendingFile::replace(const QString& target)
{
    if (!ok())
        return false;
    _file.close();
    const QFileInfo existing(target);
    // The temporary was created with default permissions; copying the target's permissions lets
    // the replacement keep them, while a new target keeps the defaults.
    if (existing.isFile())
        QFile::setPermissions(_path, existing.permissions());
    std::error_code error;
    // std::filesystem::rename replaces an existing target in one step, unlike QFile::rename.
    std::filesystem::rename(native_path(_path), native_path(target), error);
    if (error)
        return _fail(QString::fromLocal8Bit(error.message().c_str()));
    _done = true;
    return true;
}

bool PendingFile::rename_new(const QString& target)
{
    if (!ok())
        return false;
    _file.close();
    _taken = entry_exists(target);
    // No error is recorded, so the object stays ok() and the caller may try rename_new again with
    // another name.
    if (_taken)
        return false;
    // QFile::rename never replaces an entry, even one that appears after the check above.
    QFile file(_path);
    if (file.rename(target)) {
        _done = true;
        return true;
    }
    // The name is checked again after a failed rename: an entry created in between means the name
    // was taken, not that an error occurred.
    _taken = entry_exists(target);
    if (_taken)
        return false;
    return _fail(file.errorString());
}

QString write_target(const QString& path, QString* error)
{
    QFileInfo info(path);
    QString target = path;
    // Stops after 40 hops, so a cycle of links ends.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) {
        target = info.symLinkTarget();
        info.setFile(target);
    }
    if (info.isSymLink())
        target = path;  // a loop of links: the link itself is replaced
    if (info.isDir()) {
#if defined(Q_OS_UNIX)
        *error = QString::fromLocal8Bit(std::strerror(EISDIR));
#else
        *error = QStringLiteral("is a folder");
#endif
        return QString();
    }
    return target;
}

QString write_file_safely(const QString& path, const QByteArray& bytes)
{
    QString error;
    const QString target = write_target(path, &error);
    if (target.isEmpty())
        return error;
    // The temporary sits beside the resolved target, so the rename stays within one folder.
    PendingFile pending(QFileInfo(target).absolutePath(), QFileInfo(target).fileName());
    // replace runs only if write succeeded. Either failure leaves its reason in pending.error(),
    // and the destructor deletes the temporary.
    if (pending.write(bytes) && pending.replace(target))
        return QString();
    return pending.error();
}

bool is_pending_file_name(const QString& file_name)
{
    // A dot, the target's name (at least one character), the marker and exactly six letters, as in
    // ".notes.txt.clavora-AbCdEf".
    static const QRegularExpression pattern(QStringLiteral(R"(^\..+\.clavora-[A-Za-z]{6}$)"));
    return pattern.match(file_name).hasMatch();
}

void remove_stale_temporaries(const QString& dir, const QDateTime& now)
{
    // Names are sifted by hand: a wildcard filter costs a pattern match for each of the folder's
    // entries, and the lessons folder is listed on every showing of its page.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        sweep_if_temporary(dir, it.fileName(), now);
    }
}

bool sweep_if_temporary(const QString& dir, const QString& file_name, const QDateTime& now)
{
    // The two plain checks reject most names before the pattern runs.
    if (!file_name.startsWith(u'.') || !file_name.contains(QLatin1String(".clavora-")) || !is_pending_file_name(file_name))
        return false;
    const QFileInfo info(QDir(dir).filePath(file_name));
    // Links and young temporaries are kept but still reported, so listing callers skip them. A
    // temporary modified 90 s before now is removed; one modified 30 s before stays.
    if (!info.isSymLink() && info.isFile() && info.lastModified().secsTo(now) >= STALE_TEMPORARY_SECONDS)
        QFile::remove(info.filePath());
    return true;
}

QByteArray with_platform_line_breaks(QByteArray lf_text)
{
#ifdef Q_OS_WIN
    // Every LF becomes CR LF, so the input must hold bare LF only; an existing CR LF would become
    // CR CR LF.
    lf_text.replace("\n", "\r\n");
#endif
    return lf_text;
}

} // namespace clavora
