#pragma once

// Small stand-ins for the desktop's notification service, put on a private
// session bus by the suites of the notifier and of the do-not-disturb
// watcher: no real notification service runs where the tests do. The names
// are written out here rather than taken from the program, so that a wrong
// name in the program shows.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

// A notification service that knows no do-not-disturb, as most do: it notes
// every request, returns ids, lists the capabilities a test gives it, and
// emits the signals a test asks for.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Request
    {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };
    QList<Request> requests;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout)
    {
        requests << Request{appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout};
        return replacesId != 0 ? replacesId : ++m_lastId;
    }
    QStringList GetCapabilities() { return capabilities; }
    void CloseNotification(uint) {}

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

public:
    QStringList capabilities{QStringLiteral("body")};
    // The id of the last new notification.
    uint lastId() const { return m_lastId; }

private:
    uint m_lastId = 0;
};

// One that does, and counts how often it was asked.
class InhibitingNotificationService : public FakeNotificationService
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(bool Inhibited READ inhibited)

public:
    bool inhibited() const
    {
        ++asked;
        return doNotDisturb;
    }
    bool doNotDisturb = false;
    mutable int asked = 0;

    // Switches do-not-disturb and tells the bus, as the desktop's service
    // does: with the new value, or (as some services do) only that the
    // value changed, for whoever cares to ask again.
    enum class Announce { Value, Invalidation };
    void setDoNotDisturb(const QDBusConnection &bus, bool on, Announce announce = Announce::Value)
    {
        doNotDisturb = on;
        QDBusMessage changed = QDBusMessage::createSignal(
            ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        QVariantMap values;
        QStringList invalidated;
        if (announce == Announce::Value)
            values.insert(QStringLiteral("Inhibited"), on);
        else
            invalidated << QStringLiteral("Inhibited");
        changed << QStringLiteral("org.freedesktop.Notifications") << values << invalidated;
        QVERIFY(bus.send(changed));
    }
};

// Puts a service on the bus for as long as it lives.
struct ServiceRegistration
{
    QDBusConnection connection;
    ServiceRegistration(const QDBusConnection &bus, QObject *service)
        : connection(bus)
    {
        QVERIFY(connection.registerObject(ObjectPath, service,
                                          QDBusConnection::ExportAllSlots
                                              | QDBusConnection::ExportAllSignals
                                              | QDBusConnection::ExportAllProperties));
        QVERIFY(connection.registerService(Service));
    }
    ~ServiceRegistration()
    {
        connection.unregisterService(Service);
        connection.unregisterObject(ObjectPath);
    }
};
