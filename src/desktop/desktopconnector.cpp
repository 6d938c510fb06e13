#include "desktop/desktopconnector.h"

#include "desktop/controlservice.h"
#include "desktop/dbusnotifier.h"
#include "desktop/desktophost.h"
#include "desktop/holdmonitor.h"
#include "desktop/systemtrayicon.h"
#include "schedule/countdowncontroller.h"
#include "schedule/eventtable.h"
#include "schedule/schedulepause.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

DesktopConnector::DesktopConnector(DesktopHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    setTrayIcon(new SystemTrayIcon);
    setEventNotifier(new DBusNotifier);
    m_control = new ControlService(host, std::nullopt, this);

    host->hostWindow()->installEventFilter(this);
    const EventTable *table = host->hostEventTable();
    connect(table, &QAbstractItemModel::dataChanged, this, &DesktopConnector::tableChanged);
    connect(table, &QAbstractItemModel::rowsInserted, this, &DesktopConnector::statusChanged);
    connect(table, &QAbstractItemModel::rowsRemoved, this, &DesktopConnector::statusChanged);
    connect(table, &QAbstractItemModel::modelReset, this, &DesktopConnector::statusChanged);
    connect(table, &QAbstractItemModel::layoutChanged, this, &DesktopConnector::statusChanged);
    statusChanged();
}

DesktopConnector::~DesktopConnector() = default;

void DesktopConnector::setTrayIcon(TrayIcon *tray)
{
    delete m_tray;
    m_tray = tray;
    m_tray->setParent(this);
    connect(m_tray, &TrayIcon::showWindowRequested, this, &DesktopConnector::showWindow);
    connect(m_tray, &TrayIcon::hideWindowRequested, this, &DesktopConnector::hideWindow);
    connect(m_tray, &TrayIcon::startRequested, this,
            [this] { m_host->startSchedule(); });
    connect(m_tray, &TrayIcon::stopRequested, this,
            [this] { m_host->stopSchedule(); });
    connect(m_tray, &TrayIcon::pauseRequested, this, [this](PauseChoice choice) {
        m_host->pauseScheduleUntil(PauseEnd(choice, m_host->scheduleTime()));
    });
    connect(m_tray, &TrayIcon::resumeRequested, this, [this] { m_host->resumeSchedule(); });
    connect(m_tray, &TrayIcon::skipNextRequested, this, [this] { m_host->skipNextEvent(); });
    connect(m_tray, &TrayIcon::preferencesRequested, this, &DesktopConnector::showPreferences);
    connect(m_tray, &TrayIcon::quitRequested, this, &DesktopConnector::quit);
    statusChanged();
}

void DesktopConnector::setEventNotifier(EventNotifier *notifier)
{
    delete m_notifier;
    m_notifier = notifier;
    m_notifier->setParent(this);
    connect(m_notifier, &EventNotifier::snoozeRequested, this,
            [this](const QString &eventName) { m_host->snoozeEvent(eventName); });
    connect(m_notifier, &EventNotifier::showRequested, this, [this](const QString &eventName) {
        if (!raiseOtherDialog())
            m_host->revealEvent(eventName);
    });
}

void DesktopConnector::followSchedule(CountDownController *countDown, SchedulePause *pause)
{
    m_countDown = countDown;
    connect(countDown, &CountDownController::eventFired, this, &DesktopConnector::eventFired);
    connect(countDown, &CountDownController::holdsChanged, this, &DesktopConnector::statusChanged);
    connect(countDown, &CountDownController::outsideWorkingHoursChanged, this,
            &DesktopConnector::statusChanged);
    connect(pause, &SchedulePause::changed, this, &DesktopConnector::statusChanged);
    m_holds = HoldMonitor::forDesktop(countDown, this);
}

void DesktopConnector::eventFired(int row)
{
    const EventTable *table = m_host->hostEventTable();
    m_notifier->notifyEventFired(table->text(row, EventTable::EventName),
                                 table->text(row, EventTable::Interval));
    m_control->eventFired(table->text(row, EventTable::EventName));
    // Another event may be next now.
    statusChanged();
}

void DesktopConnector::tableChanged()
{
    // The count-down changes the table every second, all day. What the tray
    // and the bus show of that (the time of day the next event fires, to
    // the minute) changes only when an event fires or the count-down stands
    // still, so a look once a minute keeps them true; unless events are
    // waiting for a hold to end, which the tray names as they come due.
    const bool counting = m_countDown && m_countDown->isTicking() && m_countDown->isRunning();
    if (counting && !m_countDown->holds().isHolding() && m_sinceUpdate.isValid()
        && m_sinceUpdate.elapsed() < CountingLookMs)
        return;
    statusChanged();
}

void DesktopConnector::statusChanged()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(this, &DesktopConnector::updateTray, Qt::QueuedConnection);
}

void DesktopConnector::updateTray()
{
    m_updatePending = false;
    m_sinceUpdate.start();
    const QWidget *window = m_host->hostWindow();
    m_tray->setStatus({m_host->scheduleStatus(), window->isVisible() && !window->isMinimized()});
    m_control->statusChanged();
}

bool DesktopConnector::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        statusChanged();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool DesktopConnector::raiseOtherDialog()
{
    // While the user is busy in another of the program's dialogs (an event
    // being edited, a file dialog, a question) the window stays as it is,
    // and that dialog comes to the front instead.
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == m_host->hostWindow())
        return false;
    m_host->raiseWindow();
    modal->raise();
    modal->activateWindow();
    return true;
}

void DesktopConnector::showWindow()
{
    m_host->raiseWindow();
}

void DesktopConnector::hideWindow()
{
    if (!raiseOtherDialog())
        m_host->hideToTray();
}

void DesktopConnector::showPreferences()
{
    if (raiseOtherDialog())
        return;
    m_host->raiseWindow();
    m_host->showPreferences();
}

void DesktopConnector::quit()
{
    if (raiseOtherDialog())
        return;
    // The question about unsaved changes belongs to a window on screen.
    const QWidget *window = m_host->hostWindow();
    if (m_host->hasUnsavedChanges() && (!window->isVisible() || window->isMinimized()))
        m_host->raiseWindow();
    // The close box's road: the question, then the schedule is remembered.
    m_host->closeWindow();
}
