/*
 * Follows the notification service's Inhibited property on one D-Bus connection and reports it as
 * a hold. The constructor subscribes to PropertiesChanged, watches who owns the service name and
 * asks once. askInhibited sends an asynchronous Properties.Get; its answer is dropped if m_news
 * has moved since it was asked. propertiesChanged takes a new value directly, or asks again when
 * the property is only invalidated. setActive emits activeChanged only when the value really
 * changes.
 */
#include "desktop/donotdisturbwatcher.h"

#include "desktop/notificationservice.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int CallTimeoutMs = 5000;

} // namespace

DoNotDisturbWatcher::DoNotDisturbWatcher(QObject *parent)
    : DoNotDisturbWatcher(QDBusConnection::sessionBus(), parent)
{
}

DoNotDisturbWatcher::DoNotDisturbWatcher(const QDBusConnection &bus, QObject *parent)
    : HoldSource(parent)
    , m_bus(bus)
{
    // Without a connection nothing is subscribed or asked, so the watcher stays off for good.
    if (!m_bus.isConnected())
        return;
    // The bus delivers the signal of whichever program owns the name now.
    m_bus.connect(NotificationService::Service, NotificationService::ObjectPath, PropertiesInterface,
                  QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    m_serviceWatcher = new QDBusServiceWatcher(NotificationService::Service, m_bus,
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                // Raising m_news makes any answer still pending from the former owner stale.
                ++m_news;
                // A service that left took its do-not-disturb with it; a new
                // one may start with its own on.
                setActive(false);
                if (!newOwner.isEmpty())
                    askInhibited();
            });
    askInhibited();
}

void DoNotDisturbWatcher::askInhibited()
{
    QDBusMessage get = QDBusMessage::createMethodCall(NotificationService::Service,
                                                      NotificationService::ObjectPath,
                                                      PropertiesInterface, QStringLiteral("Get"));
    get << NotificationService::Interface << NotificationService::InhibitedProperty;
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(get, CallTimeoutMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, askedAt = m_news](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                // Example: asked while m_news was 3, then a PropertiesChanged raised it to 4; this
                // answer predates that news and is ignored.
                if (askedAt != m_news)
                    return;
                // No service, or one without do-not-disturb: off.
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // An error reply, including a timeout after CallTimeoutMs, counts as off.
                setActive(!reply.isError() && reply.value().variant().toBool());
            });
}

void DoNotDisturbWatcher::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                            const QStringList &invalidated)
{
    if (interface != NotificationService::Interface)
        return;
    const auto inhibited = changed.constFind(NotificationService::InhibitedProperty);
    if (inhibited != changed.cend()) {
        ++m_news;
        setActive(inhibited->toBool());
    } else if (invalidated.contains(NotificationService::InhibitedProperty)) {
        // Only invalidated, with no new value: older pending answers are made stale and the
        // property is read again.
        ++m_news;
        askInhibited();
    }
}

void DoNotDisturbWatcher::setActive(bool active)
{
    // Repeated equal values emit nothing.
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged(active);
}
