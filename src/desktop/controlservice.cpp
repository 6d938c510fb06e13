/*
 * Publishes the running program's schedule control on the session bus and reports its changes
 * there. ControlService registers the object and the service name at construction, and removes
 * both on destruction when registration succeeded. ControlAdaptor, created as its child, turns
 * each bus method into a call on the DesktopHost and relays the service's signals as bus signals.
 * StatusMap builds the map used both by Status and by the change check.
 */
#include "desktop/controlservice.h"

#include "desktop/desktophost.h"
#include "schedule/countdown.h"
#include "schedule/timetext.h"

QVariantMap ControlBus::StatusMap(const ScheduleStatus &status, const QString &schedulePath)
{
    using State = ScheduleStatus::State;
    // A pause without a valid end still counts as holding, but reports paused_until 0. Holding
    // also counts as running, so a held schedule reads as running with a reason.
    const bool paused = status.state == State::Paused && status.until.isValid();
    const bool holding = status.state == State::Holding || status.state == State::Paused;
    return {
        {QStringLiteral("running"), status.state == State::Running || status.state == State::Holding},
        {QStringLiteral("paused_until"), qlonglong(paused ? status.until.toSecsSinceEpoch() : 0)},
        {QStringLiteral("holding"), holding ? status.reason : QString()},
        {QStringLiteral("next_event"), status.next ? status.next->name : QString()},
        {QStringLiteral("next_in"),
         uint(status.next ? SecondsLeft(ParseTimeText(status.next->startIn)) : 0)},
        {QStringLiteral("schedule"), schedulePath},
    };
}

ControlService::ControlService(DesktopHost *host, std::optional<QDBusConnection> bus, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_bus(bus ? *bus : QDBusConnection::sessionBus())
{
    if (!m_bus.isConnected())
        return;
    // The adaptor is a child of this object, is exported with it through ExportAdaptors, and is
    // deleted along with it.
    new ControlAdaptor(this);
    // Both the object and the name must succeed. If either fails, the object is unexported again
    // and every later emit is skipped.
    m_registered = m_bus.registerObject(ControlBus::ObjectPath, this, QDBusConnection::ExportAdaptors)
                   && m_bus.registerService(ControlBus::Service);
    if (!m_registered)
        m_bus.unregisterObject(ControlBus::ObjectPath);
}

ControlService::~ControlService()
{
    if (!m_registered)
        return;
    m_bus.unregisterService(ControlBus::Service);
    m_bus.unregisterObject(ControlBus::ObjectPath);
}

void ControlService::statusChanged()
{
    if (!m_registered)
        return;
    QVariantMap status = ControlBus::StatusMap(m_host->scheduleStatus(), m_host->schedulePath());
    // The seconds count down with every tick; a script is told of what
    // changes besides.
    status.remove(QStringLiteral("next_in"));
    // Comparing with the last map sent means repeated calls with no real change emit nothing.
    if (status == m_lastStatus)
        return;
    m_lastStatus = status;
    emit statusChangedOnBus();
}

void ControlService::eventFired(const QString &eventName)
{
    if (m_registered)
        emit eventFiredOnBus(eventName);
}

ControlAdaptor::ControlAdaptor(ControlService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{
    connect(service, &ControlService::statusChangedOnBus, this, &ControlAdaptor::StatusChanged);
    connect(service, &ControlService::eventFiredOnBus, this, &ControlAdaptor::EventFired);
}

void ControlAdaptor::Start()
{
    m_service->host()->startSchedule();
}

void ControlAdaptor::Stop()
{
    m_service->host()->stopSchedule();
}

void ControlAdaptor::PauseFor(uint seconds)
{
    DesktopHost *host = m_service->host();
    // The end is counted from the host's schedule time: 1800 seconds gives that time plus 30
    // minutes.
    host->pauseScheduleUntil(host->scheduleTime().addSecs(seconds));
}

void ControlAdaptor::Resume()
{
    m_service->host()->resumeSchedule();
}

void ControlAdaptor::SkipNext()
{
    m_service->host()->skipNextEvent();
}

QVariantMap ControlAdaptor::Status()
{
    return ControlBus::StatusMap(m_service->host()->scheduleStatus(), m_service->host()->schedulePath());
}
