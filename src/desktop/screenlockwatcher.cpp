/*
 * Reports whether the screen is locked by combining two D-Bus sources: the desktop screen saver's
 * active flag on the session bus, and the LockedHint property of this process's logind session on
 * the system bus. Each source updates only its own flag (m_screenSaverActive or m_lockedHint)
 * through setState(), which emits activeChanged() only when their OR flips. On the system bus,
 * findSession() resolves the session path, and followSession() then subscribes to that path and
 * reads the hint. Every query goes through whenAnswered(), which drops error and empty replies, so
 * a missing service leaves its flag false.
 */
#include "desktop/screenlockwatcher.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <unistd.h>

namespace {

const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString ScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString LoginSession = QStringLiteral("org.freedesktop.login1.Session");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString LockedHint = QStringLiteral("LockedHint");

} // namespace

ScreenLockWatcher::ScreenLockWatcher(QObject *parent)
    : ScreenLockWatcher(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), parent)
{
}

ScreenLockWatcher::ScreenLockWatcher(const QDBusConnection &sessionBus,
                                     const QDBusConnection &systemBus, QObject *parent)
    : HoldSource(parent)
    , m_sessionBus(sessionBus)
    , m_systemBus(systemBus)
{
    // Without a session bus the screen saver flag stays false, and logind alone decides.
    if (m_sessionBus.isConnected()) {
        // Subscribed before asking, so that no change falls between the two.
        m_sessionBus.connect(ScreenSaverService, ScreenSaverPath, ScreenSaverInterface,
                             QStringLiteral("ActiveChanged"), this,
                             SLOT(onScreenSaverActiveChanged(bool)));
        whenAnswered(m_sessionBus.asyncCall(QDBusMessage::createMethodCall(
                         ScreenSaverService, ScreenSaverPath, ScreenSaverInterface,
                         QStringLiteral("GetActive"))),
                     [this](const QVariant &active) { onScreenSaverActiveChanged(active.toBool()); });
    }
    if (m_systemBus.isConnected()) {
        // PrepareForSleep carries true before sleeping and false after waking; onPrepareForSleep()
        // forwards only the first.
        m_systemBus.connect(LoginService, LoginPath, LoginManager, QStringLiteral("PrepareForSleep"),
                            this, SLOT(onPrepareForSleep(bool)));
        // The lock hint follows only once the asynchronous lookup returns a session path.
        findSession();
    }
}

bool ScreenLockWatcher::isAvailable() const
{
    // A connected bus counts even if nobody answers on it; the flags then just stay false.
    return m_sessionBus.isConnected() || m_systemBus.isConnected();
}

QString ScreenLockWatcher::unavailableReason() const
{
    return isAvailable() ? QString() : QStringLiteral("no session or system bus");
}

void ScreenLockWatcher::findSession()
{
    // The session the program was started in; without one (started by a
    // service manager) the session its process belongs to.
    const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage call;
    if (!sessionId.isEmpty()) {
        call = QDBusMessage::createMethodCall(LoginService, LoginPath, LoginManager,
                                              QStringLiteral("GetSession"));
        call << sessionId;
    } else {
        call = QDBusMessage::createMethodCall(LoginService, LoginPath, LoginManager,
                                              QStringLiteral("GetSessionByPID"));
        // logind takes the process ID as an unsigned 32-bit argument.
        call << uint(::getpid());
    }
    whenAnswered(m_systemBus.asyncCall(call), [this](const QVariant &path) {
        // A reply that is not an object path yields an empty path, which followSession() ignores.
        followSession(path.value<QDBusObjectPath>().path());
    });
}

void ScreenLockWatcher::followSession(const QString &path)
{
    // With no session found, m_lockedHint keeps its current value and no property signal is
    // followed.
    if (path.isEmpty())
        return;
    m_sessionPath = path;
    // Subscribed before the Get below, as in the constructor, so a change arriving in between is
    // not lost.
    m_systemBus.connect(LoginService, m_sessionPath, Properties,
                        QStringLiteral("PropertiesChanged"), this,
                        SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    readLockedHint();
}

void ScreenLockWatcher::readLockedHint()
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(LoginService, m_sessionPath, Properties, QStringLiteral("Get"));
    // Properties.Get takes the interface and the property name, and answers with a variant wrapped
    // in a variant, hence the unwrapping below.
    get << LoginSession << LockedHint;
    whenAnswered(m_systemBus.asyncCall(get), [this](const QVariant &value) {
        // Only the lock hint is replaced; the screen saver flag is passed on unchanged.
        setState(m_screenSaverActive, value.value<QDBusVariant>().variant().toBool());
    });
}

void ScreenLockWatcher::whenAnswered(const QDBusPendingCall &call,
                                     std::function<void(const QVariant &)> handle)
{
    // Parented to this object, so a call still pending when the watcher goes is dropped with it
    // and its handler never runs.
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [handle = std::move(handle)](QDBusPendingCallWatcher *finished) {
                // Deferred, since the watcher is still emitting this very signal.
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                // Nobody there, or no such session: nothing is locked as far
                // as that side knows.
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                    handle(reply.arguments().constFirst());
            });
}

void ScreenLockWatcher::onScreenSaverActiveChanged(bool active)
{
    setState(active, m_lockedHint);
}

void ScreenLockWatcher::onSessionPropertiesChanged(const QString &interface,
                                                   const QVariantMap &changed,
                                                   const QStringList &invalidated)
{
    // The same path also reports changes of other interfaces' properties; only logind's session
    // properties matter here.
    if (interface != LoginSession)
        return;
    // An invalidated property arrives without its value, so it is asked for again.
    if (changed.contains(LockedHint))
        setState(m_screenSaverActive, changed.value(LockedHint).toBool());
    else if (invalidated.contains(LockedHint))
        readLockedHint();
}

void ScreenLockWatcher::onPrepareForSleep(bool start)
{
    if (start)
        emit aboutToSleep();
}

// Example: with the hint true and the saver turning on, isActive() is true before and after, so
// nothing is emitted; when the hint later drops to false, activeChanged(true) is still not
// emitted, because the saver keeps the OR true.
void ScreenLockWatcher::setState(bool screenSaverActive, bool lockedHint)
{
    const bool was = isActive();
    m_screenSaverActive = screenSaverActive;
    m_lockedHint = lockedHint;
    if (isActive() != was)
        emit activeChanged(isActive());
}
