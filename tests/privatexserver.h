#pragma once

// An X server of the test's own: Xvfb on the first free display, with no
// window manager, no network listener and nothing of the user's display.
// CI has no display at all. It is started before the application object
// exists (which needs the display), so it uses no Qt event machinery.

#include <QStandardPaths>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class PrivateXServer
{
public:
    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    ~PrivateXServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // Starts the server and waits until it takes connections. Empty on
    // success, else why it did not start.
    QString start()
    {
        const QByteArray server = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
        if (server.isEmpty())
            return QStringLiteral("Xvfb is not installed");
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return QStringLiteral("no pipe");
        m_pid = ::fork();
        if (m_pid == 0) {
            // A suite that crashes or is killed takes its server with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            // The server picks a free display and writes its number to its
            // standard output once it is ready for clients.
            ::execl(server.constData(), "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                    "640x480x24", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        QByteArray number;
        char byte = 0;
        pollfd ready{pipeEnds[0], POLLIN, 0};
        while (m_pid > 0 && ::poll(&ready, 1, 10000) == 1 && ::read(pipeEnds[0], &byte, 1) == 1
               && byte != '\n')
            number += byte;
        ::close(pipeEnds[0]);
        if (m_pid < 0)
            return QStringLiteral("cannot start Xvfb");
        if (number.isEmpty())
            return QStringLiteral("Xvfb named no display");
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        return {};
    }

    // For DISPLAY.
    QString display() const { return m_display; }

private:
    pid_t m_pid = -1;
    QString m_display;
};
