#include "desktop/localsocketinstance.h"

#include "desktop/handovermessage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <optional>
#include <sys/socket.h>

namespace {
// A program in its event loop answers within milliseconds; one still
// loading a large schedule at its start gets a little longer.
constexpr int ConnectTimeoutMs = 500;
constexpr int AnswerTimeoutMs = 3000;
// A later start waits this long for another start claiming at the same time.
constexpr int LockTimeoutMs = 3000;
constexpr int LockRetryMs = 50;
// A connection that sends no complete request in this time is dropped.
constexpr int ReceiveTimeoutMs = 5000;

// A wait in an event loop of its own. Asked to quit, the program ends every
// event loop (QCoreApplication::exit()), and so this wait too.
class LoopWait
{
public:
    // Ends the wait: what was waited for has happened, or will not.
    void finish()
    {
        m_finished = true;
        m_loop.quit();
    }
    // Waits until finish(). False when the program was asked to quit first.
    bool run()
    {
        if (!m_finished)
            m_loop.exec();
        return m_finished;
    }

private:
    QEventLoop m_loop;
    bool m_finished = false;
};

// Takes `lock`, waiting a while for a start that holds it. False only when
// the program was asked to quit meanwhile: a lock still held after the wait
// is gone on without.
bool WaitForLock(QLockFile &lock)
{
    if (lock.tryLock(0))
        return true;
    LoopWait wait;
    QElapsedTimer waited;
    waited.start();
    QTimer retry;
    QObject::connect(&retry, &QTimer::timeout, [&] {
        if (lock.tryLock(0) || waited.elapsed() >= LockTimeoutMs)
            wait.finish();
    });
    retry.start(LockRetryMs);
    return wait.run();
}

// The process at the other end of a connected local socket, as the kernel
// recorded it when the connection was made; 0 when it cannot be told (a
// process of another PID namespace has no number here).
pid_t PeerProcess(const QLocalSocket &socket)
{
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return 0;
    return peer.pid;
}

// Names the process that holds the socket, so that the user can end it.
QString NoAnswerText(pid_t peer, const QString &socketPath, qint64 waitedMs)
{
    const QString seconds = QString::number(double(waitedMs) / 1000.0, 'f', 1);
    QString text = QStringLiteral("Parlowen is already running, but it does not answer.\n\n");
    if (peer <= 0)
        return text + QStringLiteral("This start waited %1 seconds for an answer from the process "
                                     "that holds %2.")
                          .arg(seconds, socketPath);
    return text + QStringLiteral("This start waited %1 seconds for an answer from process %2, "
                                 "which holds %3. Ending that process lets Parlowen start.")
                      .arg(seconds, QString::number(peer), socketPath);
}
} // namespace

LocalSocketInstance::LocalSocketInstance(QObject *parent)
    : SingleInstance(parent)
{
    // The runtime directory belongs to the user alone (Qt checks its
    // owner and mode), so no one else can reach the socket.
    const QDir runtime(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    m_socketPath = runtime.filePath(QStringLiteral("parlowen.socket"));
    m_lockPath = runtime.filePath(QStringLiteral("parlowen.lock"));
}

LocalSocketInstance::~LocalSocketInstance() = default;

SingleInstance::Claim LocalSocketInstance::claim(const StartRequest &request)
{
    QLockFile lock(m_lockPath);
    // A lock left by a crashed start names a process that is gone and is
    // taken over at once; one held by a start that hangs is waited for only
    // briefly, then this start goes on without it. The lock is let go when
    // this returns: by then the socket is listening, or not needed.
    if (!WaitForLock(lock))
        return Claim::Interrupted;

    switch (handOver(request)) {
    case HandOver::Taken:
        return Claim::HandedOver;
    case HandOver::Refused:
        return Claim::Failed;
    case HandOver::Interrupted:
        return Claim::Interrupted;
    case HandOver::NoServer:
        break;
    }
    if (!listen())
        qWarning("parlowen: %s; a second start will not find this one.", qPrintable(m_errorString));
    return Claim::First;
}

LocalSocketInstance::HandOver LocalSocketInstance::handOver(const StartRequest &request)
{
    LoopWait wait;
    std::optional<HandOver> outcome;
    // Only the first outcome counts; the socket may tell more as it goes.
    const auto finish = [&](HandOver how, const QString &why = {}) {
        if (outcome)
            return;
        outcome = how;
        m_errorString = why;
        wait.finish();
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    // A coarse timer may end the wait early; the bound is the bound.
    deadline.setTimerType(Qt::PreciseTimer);
    // The answer is waited for from the connection on: the time a start
    // spent before (waiting for the lock) is not the running program's.
    QElapsedTimer waited;
    pid_t peer = 0;
    QByteArray answer;
    QLocalSocket socket;

    const auto judgeAnswer = [&] {
        if (answer == QByteArray(1, HandOverMessage::Accepted))
            finish(HandOver::Taken);
        else if (!answer.isEmpty())
            finish(HandOver::Refused,
                   QStringLiteral("Parlowen is already running, but it refused the request."));
        else
            finish(HandOver::Refused, NoAnswerText(peer, m_socketPath, waited.elapsed()));
    };
    const auto readAnswer = [&] {
        if (answer.isEmpty())
            answer = socket.read(1);
    };
    // Made last, it goes first, and the connections with it: what the
    // socket tells as it closes reaches none of the above.
    QObject receiver;
    QObject::connect(&socket, &QLocalSocket::connected, &receiver, [&] {
        waited.start();
        peer = PeerProcess(socket);
        socket.write(HandOverMessage::Encode(request));
        deadline.start(AnswerTimeoutMs);
    });
    QObject::connect(&socket, &QLocalSocket::readyRead, &receiver, [&] {
        readAnswer();
        if (!answer.isEmpty())
            judgeAnswer();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &receiver, [&] {
        readAnswer();
        judgeAnswer();
    });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &receiver,
                     [&](QLocalSocket::LocalSocketError error) {
        // Once connected, the end of the connection tells the rest.
        if (waited.isValid())
            return;
        // No socket, or one no process listens on any more: ours to take.
        if (error == QLocalSocket::ServerNotFoundError
            || error == QLocalSocket::ConnectionRefusedError)
            finish(HandOver::NoServer);
        else
            finish(HandOver::Refused, QStringLiteral("The running Parlowen cannot be reached: %1")
                                          .arg(socket.errorString()));
    });
    QObject::connect(&deadline, &QTimer::timeout, &receiver, [&] {
        if (waited.isValid())
            judgeAnswer();
        else
            finish(HandOver::Refused,
                   QStringLiteral("The running Parlowen cannot be reached: it did not take the "
                                  "connection within %1 seconds.")
                       .arg(QString::number(ConnectTimeoutMs / 1000.0, 'f', 1)));
    });

    deadline.start(ConnectTimeoutMs);
    socket.connectToServer(m_socketPath);
    if (!wait.run())
        return HandOver::Interrupted;
    return *outcome;
}

bool LocalSocketInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nothing answered on the socket, so any file there is a leftover of a
    // program that did not end cleanly.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        m_errorString = QStringLiteral("cannot listen on %1: %2")
                            .arg(m_socketPath, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            acceptConnection(socket);
    });
    return true;
}

void LocalSocketInstance::acceptConnection(QLocalSocket *socket)
{
    auto reader = std::make_shared<HandOverMessage::Reader>();
    auto *timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, &QLocalSocket::abort);
    timeout->start(ReceiveTimeoutMs);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader, timeout] {
        using State = HandOverMessage::Reader::State;
        if (reader->state() != State::Incomplete) {
            socket->readAll();
            return;
        }
        switch (reader->feed(socket->readAll())) {
        case State::Incomplete:
            return;
        case State::Invalid:
            timeout->stop();
            socket->write(QByteArray(1, HandOverMessage::Rejected));
            socket->disconnectFromServer();
            return;
        case State::Complete:
            timeout->stop();
            socket->write(QByteArray(1, HandOverMessage::Accepted));
            socket->disconnectFromServer();
            // Carried out from the event loop, once this handler has
            // returned: opening a file may ask a question first.
            QTimer::singleShot(0, this, [this, request = reader->request()] {
                emit requestReceived(request);
            });
            return;
        }
    });
}
