#pragma once

// Things at a path that are not regular files, made for real: what a
// schedule file name may turn out to be.

#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The largest schedule file that is read: 64 MiB.
constexpr qint64 LargestSchedule = 64 * 1024 * 1024;

// Something at `path` that is not a regular file: a named pipe with no
// writer, a socket, a folder; "/dev/zero" is taken as it is. Made too, as
// a hole: a file of one byte more than a schedule may have ("too large"),
// and one of just as many ("largest size"). Empty when it could not be
// made.
inline QString MakeSpecial(const QString &kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == "named pipe")
        return ::mkfifo(name.constData(), 0600) == 0 ? path : QString();
    if (kind == "/dev/zero")
        return kind;
    if (kind == "folder")
        return QDir().mkdir(path) ? path : QString();
    if (kind == "socket") {
        // Closed at once: the name stays, as after a program that ended.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (name.size() >= qsizetype(sizeof address.sun_path))
            return {};
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return bound ? path : QString();
    }
    if (kind == "too large" || kind == "largest size") {
        QFile file(path);
        const qint64 size = LargestSchedule + (kind == "too large" ? 1 : 0);
        return file.open(QIODevice::WriteOnly) && file.resize(size) ? path : QString();
    }
    return {};
}
