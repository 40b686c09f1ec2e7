/*
 * Runs a callback in a forked child that has given up root for the nobody user and group, and
 * returns the text the callback produced through a pipe. The result is nullopt when the caller is
 * not root, off Unix, or when the pipe, fork, wait or privilege drop fails. A marker text is
 * returned when the child ends abnormally in any other way.
 */
#include "child_process.h"

#include <QFile>

#if defined(Q_OS_UNIX)
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace clavora::test {

std::optional<QString> as_unprivileged_user(const QString& folder, const std::function<QString()>& work)
{
#if defined(Q_OS_UNIX)
    if (::geteuid() != 0)
        return std::nullopt;
    constexpr int cannot_drop = 77;
    const QFile::Permissions before = QFile::permissions(folder);
    // The group and other execute bits let the unprivileged child enter the folder; the earlier
    // bits are restored once the read is done.
    QFile::setPermissions(folder, before | QFile::ExeOther | QFile::ExeGroup);
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        constexpr uid_t nobody = 65534;
        // The final check refuses to run the callback while the effective id is still 0.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0 || ::geteuid() == 0)
            ::_exit(cannot_drop);
        const QByteArray text = work().toUtf8();
        qsizetype sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::write(fds[1], text.constData() + sent, size_t(text.size() - sent));
            // _exit leaves the child without running the exit handlers or flushing the stdio
            // buffers copied from the parent.
            if (n <= 0)
                ::_exit(1);
            sent += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray text;
    if (pid > 0) {
        char buffer[4096];
        ssize_t n = 0;
        // Reading to end of file before waitpid keeps the child from blocking on a full pipe; the
        // parent closed its write end first, so end of file comes when the child exits.
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, qsizetype(n));
    }
    ::close(fds[0]);
    QFile::setPermissions(folder, before);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return std::nullopt;
    if (WIFEXITED(status) && WEXITSTATUS(status) == cannot_drop)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("[the child ended abnormally]");
    return QString::fromUtf8(text);
#else
    Q_UNUSED(folder);
    Q_UNUSED(work);
    return std::nullopt;
#endif
}

} // namespace clavora::test
