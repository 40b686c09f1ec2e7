#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace clavora::test {

// Sends standard output into a temporary file for the object's lifetime, so that a test can
// read the diagnostic lines the program prints.
class CapturedStdout {
public:
    CapturedStdout()
    {
        file_.open();
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(file_.handle(), STDOUT_FILENO);
    }
    ~CapturedStdout() { _restore(); }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    // Everything printed so far, one entry per line.
    QStringList lines()
    {
        std::fflush(stdout);
        QFile again(file_.fileName());
        again.open(QIODevice::ReadOnly);
        return QString::fromUtf8(again.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    void _restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};

} // namespace clavora::test
