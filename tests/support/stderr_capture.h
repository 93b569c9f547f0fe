// Captures what the code under test writes to stderr (file descriptor 2) into a real file, so a
// test reads the program's own lines as a user's terminal would show them.
#pragma once

#include <QFile>
#include <QString>

#include <cstdio>
#include <unistd.h>

namespace kelvane::testing {

class StderrCapture {
public:
    explicit StderrCapture(const QString& path) : path_(path) {
        std::fflush(stderr);
        saved_ = dup(2);
        FILE* f = std::fopen(QFile::encodeName(path).constData(), "w");
        dup2(fileno(f), 2);
        std::fclose(f);
    }
    ~StderrCapture() { finish(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // What has been written so far, while stderr is still captured.
    QString text() const {
        if (saved_ < 0)
            return said_;
        std::fflush(stderr);
        QFile f(path_);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    // Gives stderr back (once) and returns what was written meanwhile.
    QString finish() {
        if (saved_ < 0)
            return said_;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
        QFile f(path_);
        if (f.open(QIODevice::ReadOnly))
            said_ = QString::fromLocal8Bit(f.readAll());
        return said_;
    }

private:
    QString path_, said_;
    int saved_ = -1;
};

} // namespace kelvane::testing
