#pragma once

#include "desktop/holdsource.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// Whether the desktop's do-not-disturb is on: the notification service's
// Inhibited property, read when the watcher starts and whenever a service
// takes the name on the bus, and followed through the service's
// PropertiesChanged signal. No service, or one that knows no do-not-disturb,
// means it is off. Every call is asynchronous.
class DoNotDisturbWatcher : public HoldSource
{
    Q_OBJECT

public:
    // On the session bus.
    explicit DoNotDisturbWatcher(QObject *parent = nullptr);
    DoNotDisturbWatcher(const QDBusConnection &bus, QObject *parent = nullptr);

    bool isActive() const override { return m_active; }

private slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);

private:
    void askInhibited();
    void setActive(bool active);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_serviceWatcher = nullptr;
    // Counts what the watcher has learnt; an answer to a question asked
    // before the latest news is out of date.
    quint64 m_news = 0;
    bool m_active = false;
};
