#pragma once

// A real file system of the test's own: a small tmpfs mounted on a temporary
// folder (the tests run as root, as CI runs them). Filled up, it refuses a
// write with "No space left on device" as a full disk does; remounted
// read-only, it refuses every write with "Read-only file system". Where
// nothing can be mounted (no root), isMounted() is false and errorString()
// says why; FileSizeLimit below is a real kernel error path that needs no
// rights.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

class SmallFileSystem
{
public:
    // A tmpfs of `bytes` bytes on a fresh temporary folder, or on `where`
    // when given (an existing folder, hidden by it until the end).
    explicit SmallFileSystem(qint64 bytes, const QString &where = {})
        : m_path(where.isEmpty() ? m_dir.path() : where)
    {
        if (where.isEmpty() && !m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData())
            != 0) {
            m_error = QStringLiteral("a tmpfs cannot be mounted here: %1")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }

    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }

    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + u'/' + name; }

    // Fills it up with a file named "filler", leaving `room` bytes free
    // (tmpfs counts in pages of 4 KiB).
    bool fill(qint64 room)
    {
        // The room is set aside first, the rest filled, the room given back.
        const QByteArray spare = QFile::encodeName(filePath(QStringLiteral(".room")));
        if (room > 0 && !writeUntilFull(spare, room))
            return false;
        if (!writeUntilFull(QFile::encodeName(filePath(QStringLiteral("filler"))), -1))
            return false;
        return room == 0 || ::unlink(spare.constData()) == 0;
    }

    bool makeReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(m_path).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr)
               == 0;
    }

private:
    // Writes `size` bytes, or until the file system is full when negative.
    static bool writeUntilFull(const QByteArray &name, qint64 size)
    {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        qint64 written = 0;
        bool full = false;
        while (size < 0 || written < size) {
            const qint64 n = ::write(fd, block.constData(),
                                     size < 0 ? block.size() : std::min<qint64>(block.size(), size - written));
            if (n < 0) {
                full = errno == ENOSPC;
                break;
            }
            written += n;
        }
        ::close(fd);
        return size < 0 ? full : written == size;
    }

    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
    bool m_mounted = false;
};

// While it lives, no file this process writes may grow past `bytes` bytes:
// a write beyond fails with "File too large" (EFBIG). Used where no file
// system can be mounted.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        // The signal that comes with the refused write would end the test.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old = {};
    void (*m_oldHandler)(int) = nullptr;
};
