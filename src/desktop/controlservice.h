#pragma once

#include "schedule/schedulestatus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDateTime>
#include <QObject>
#include <QVariantMap>

#include <optional>

class DesktopHost;

// The running program's control on the session bus, for scripts and for a
// later start's --pause, --status and the rest: the service
// org.parlowen.Parlowen exports /org/parlowen/Parlowen with the interface
// org.parlowen.Parlowen1. Every method does what the tray's command does
// and answers at once, so a call never holds up the window.
namespace ControlBus {
inline const QString Service = QStringLiteral("org.parlowen.Parlowen");
inline const QString ObjectPath = QStringLiteral("/org/parlowen/Parlowen");
inline const QString Interface = QStringLiteral("org.parlowen.Parlowen1");

// Status() as a map: "running" (b), "paused_until" (x, seconds since the
// epoch, 0 when not paused), "holding" (s, why events wait, else empty),
// "next_event" (s), "next_in" (u, seconds) and "schedule" (s, its path).
QVariantMap StatusMap(const ScheduleStatus &status, const QString &schedulePath);
} // namespace ControlBus

class ControlService : public QObject
{
    Q_OBJECT

public:
    // Exports itself on `bus` (the session bus when none is given) and takes
    // the service's name; without a bus it does nothing.
    explicit ControlService(DesktopHost *host, std::optional<QDBusConnection> bus = std::nullopt,
                            QObject *parent = nullptr);
    ~ControlService() override;

    bool isRegistered() const { return m_registered; }
    DesktopHost *host() const { return m_host; }

    // The host's status may have changed: StatusChanged goes out when
    // something other than the count-down's seconds did.
    void statusChanged();
    void eventFired(const QString &eventName);

signals:
    void statusChangedOnBus();
    void eventFiredOnBus(const QString &eventName);

private:
    DesktopHost *m_host;
    QDBusConnection m_bus;
    bool m_registered = false;
    QVariantMap m_lastStatus;
};

// The interface as the bus sees it; its slots are the methods.
class ControlAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.parlowen.Parlowen1")
    // Written out, so that the arguments have names and no toolkit's notes.
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"org.parlowen.Parlowen1\">\n"
                "    <method name=\"Start\"/>\n"
                "    <method name=\"Stop\"/>\n"
                "    <method name=\"PauseFor\">\n"
                "      <arg name=\"seconds\" type=\"u\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"Resume\"/>\n"
                "    <method name=\"SkipNext\"/>\n"
                "    <method name=\"Status\">\n"
                "      <arg name=\"status\" type=\"a{sv}\" direction=\"out\"/>\n"
                "    </method>\n"
                "    <signal name=\"StatusChanged\"/>\n"
                "    <signal name=\"EventFired\">\n"
                "      <arg name=\"name\" type=\"s\"/>\n"
                "    </signal>\n"
                "  </interface>\n")

public:
    explicit ControlAdaptor(ControlService *service);

public slots:
    void Start();
    void Stop();
    void PauseFor(uint seconds);
    void Resume();
    void SkipNext();
    QVariantMap Status();

signals:
    void StatusChanged();
    void EventFired(const QString &name);

private:
    ControlService *m_service;
};
