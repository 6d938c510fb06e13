#pragma once

// A stand-in for the desktop's notification service, for a private session
// bus: it notes every request, returns ids, lists the capabilities a test
// gives it, and emits the signals a test asks for. It knows no
// do-not-disturb, as most services do.

#include <QObject>
#include <QStringList>
#include <QVariantMap>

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

