/*
 * Shows a desktop notification each time an event fires, with Show and Snooze buttons where the
 * notification server supports them, and turns clicks on them into signals. Each firing runs three
 * asynchronous calls in order: the Inhibited property in askInhibited, GetCapabilities in
 * askCapabilities, and Notify in sendNotification; finished ends the round. m_events keeps for
 * each event whether a round is under way, the latest body waiting behind it, and the id of its
 * notification on screen. Notify reuses that id so a new firing replaces the old notification, and
 * the ActionInvoked and NotificationClosed signals are matched to events by it.
 */
#include "desktop/dbusnotifier.h"

#include "desktop/notificationservice.h"
#include "platform/resources.h"
#include "platform/settings.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QIcon>
#include <QImage>

namespace {

using NotificationService::Interface;
using NotificationService::ObjectPath;
using NotificationService::Service;

// The actions as key and label: the notification's default action (a click
// on it) shows the event, the button snoozes it.
const QString ShowAction = QStringLiteral("default");
const QString SnoozeAction = QStringLiteral("snooze");
// Keys and labels alternate, the order Notify takes them in.
const QStringList Actions{ShowAction, QStringLiteral("Show"), SnoozeAction, QStringLiteral("Snooze")};
// The program's icon in the icon theme, and its desktop entry.
const QString IconName = QStringLiteral("parlowen");

// The "image-data" hint: a picture sent along, for a program run from where
// the icon theme does not know its icon.
struct NotificationImage
{
    QImage image;
};

QDBusArgument &operator<<(QDBusArgument &argument, const NotificationImage &picture)
{
    const QImage image = picture.image.convertToFormat(QImage::Format_RGBA8888);
    argument.beginStructure();
    // The structure holds width, height, row stride, alpha flag, bits per sample and channel
    // count, then the pixels. Converting to RGBA8888 first makes 8 and 4 true.
    argument << image.width() << image.height() << int(image.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, NotificationImage &)
{
    // Only ever sent.
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(NotificationImage)

DBusNotifier::DBusNotifier(QObject *parent)
    : EventNotifier(parent)
{
}

DBusNotifier::DBusNotifier(const QDBusConnection &bus, QObject *parent)
    : EventNotifier(parent)
    , m_bus(bus)
{
}

DBusNotifier::~DBusNotifier() = default;

QDBusConnection DBusNotifier::bus()
{
    // The bus is chosen on first use. The two signal subscriptions are made once, and only on a
    // connected bus; an unconnected bus is tried again on the next call.
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    if (!m_listening && m_bus->isConnected()) {
        m_listening = true;
        m_bus->connect(Service, ObjectPath, Interface, QStringLiteral("ActionInvoked"), this,
                       SLOT(onActionInvoked(uint,QString)));
        m_bus->connect(Service, ObjectPath, Interface, QStringLiteral("NotificationClosed"), this,
                       SLOT(onNotificationClosed(uint,uint)));
    }
    return *m_bus;
}

void DBusNotifier::notifyEventFired(const QString &eventName, const QString &intervalText)
{
    // Nothing is sent when notifications are off in the settings or no bus is connected.
    if (!Settings::notify() || !bus().isConnected())
        return;
    const QString body = QStringLiteral("Next in ") + intervalText;
    // operator[] creates the state for an event the first time it fires.
    EventState &state = m_events[eventName];
    // While a round is under way, a new firing only replaces the waiting body. Three firings
    // during one round send one more notification, with the last body.
    if (state.busy) {
        state.waiting = body;
        return;
    }
    state.busy = true;
    askInhibited(eventName, body);
}

void DBusNotifier::askInhibited(const QString &eventName, const QString &body)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << Interface << NotificationService::InhibitedProperty;
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(get, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, eventName, body](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (reply.isError()) {
                    // No service, or one that does not answer: nothing to show
                    // the notification. A service that only lacks the property
                    // (most do) knows no do-not-disturb.
                    switch (reply.error().type()) {
                    // These errors mean nothing can show the notification, so the round ends
                    // without one.
                    case QDBusError::ServiceUnknown:
                    case QDBusError::NoReply:
                    case QDBusError::Timeout:
                    case QDBusError::TimedOut:
                    case QDBusError::Disconnected:
                    case QDBusError::NoServer:
                    case QDBusError::NoNetwork:
                        finished(eventName);
                        return;
                    default:
                        // Any other error, such as an unknown property, continues as if nothing
                        // were inhibited.
                        break;
                    }
                } else if (reply.value().variant().toBool()) {
                    finished(eventName);
                    return;
                }
                askCapabilities(eventName, body);
            });
}

void DBusNotifier::askCapabilities(const QString &eventName, const QString &body)
{
    // Asked each time: the service may have been replaced by one that
    // shows no buttons.
    const QDBusMessage ask = QDBusMessage::createMethodCall(Service, ObjectPath, Interface,
                                                            QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(ask, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, eventName, body](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<QStringList> reply = *call;
                // An error reply counts as no actions, so the notification goes out without
                // buttons.
                sendNotification(eventName, body,
                                 !reply.isError() && reply.value().contains(QStringLiteral("actions")));
            });
}

void DBusNotifier::sendNotification(const QString &eventName, const QString &body, bool withActions)
{
    // The type is registered once, on the first send, before it is marshalled in a hint.
    static const QMetaType registered = qDBusRegisterMetaType<NotificationImage>();
    Q_UNUSED(registered);

    QVariantMap hints;
    // The event's own sound is playing.
    hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), IconName);
    // The picture is sent only when the theme lacks the icon. If the resource fails to load, the
    // hint is left out.
    if (!QIcon::hasThemeIcon(IconName)) {
        InitResources();
        const QImage icon(QStringLiteral(":/images/appicon48.png"));
        if (!icon.isNull())
            hints.insert(QStringLiteral("image-data"), QVariant::fromValue(NotificationImage{icon}));
    }

    QDBusMessage notify = QDBusMessage::createMethodCall(Service, ObjectPath, Interface,
                                                         QStringLiteral("Notify"));
    // Notify's arguments, in order: application name, id to replace (0 for a new one), icon,
    // summary (the event name), body, actions, hints, and a timeout of -1, which leaves the
    // duration to the server.
    notify << QStringLiteral("Parlowen") << m_events.value(eventName).id << IconName << eventName
           << body << (withActions ? Actions : QStringList()) << hints << -1;
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(notify, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, eventName](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                // A failed Notify keeps the old id. finished runs either way, so a waiting body
                // still goes out.
                if (!reply.isError())
                    m_events[eventName].id = reply.value();
                finished(eventName);
            });
}

void DBusNotifier::finished(const QString &eventName)
{
    EventState &state = m_events[eventName];
    state.busy = false;
    if (!state.waiting)
        return;
    // The waiting body is taken and cleared before the next round starts, so it is sent only once.
    const QString body = *std::exchange(state.waiting, std::nullopt);
    state.busy = true;
    askInhibited(eventName, body);
}

QString DBusNotifier::eventOfNotification(uint id) const
{
    for (auto it = m_events.cbegin(); it != m_events.cend(); ++it)
        if (id != 0 && it->id == id)
            return it.key();
    return {};
}

void DBusNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    // Other programs' notifications are announced on the same bus.
    const QString eventName = eventOfNotification(id);
    // A null name means the notification is not one of this program's.
    if (eventName.isNull())
        return;
    if (actionKey == SnoozeAction)
        emit snoozeRequested(eventName);
    else if (actionKey == ShowAction)
        emit showRequested(eventName);
}

void DBusNotifier::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    // Gone from the screen: its actions can no longer come, and the next
    // notification of the event is a new one.
    const QString eventName = eventOfNotification(id);
    // Setting the id to zero makes the event's next Notify create a new notification.
    if (!eventName.isNull())
        m_events[eventName].id = 0;
}
