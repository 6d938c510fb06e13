/*
 * Connects the scheduler window to a tray icon and a notifier. Tray requests become window
 * commands, and changes to the event table or to the window's visibility all lead to one queued
 * refresh of the tray's status. statusChanged only sets a pending flag and queues updateTray, so a
 * burst of model signals in one pass of the event loop builds the status once. Replacing the tray
 * or the notifier deletes the old object and makes the new one a child of the connector.
 */
#include "app/desktopconnector.h"

#include "app/schedulerdlg.h"
#include "desktop/dbusnotifier.h"
#include "desktop/systemtrayicon.h"
#include "platform/commandids.h"
#include "schedule/eventtable.h"
#include "schedule/nextevent.h"

#include <QApplication>
#include <QEvent>

DesktopConnector::DesktopConnector(CSchedulerDlg *window)
    : QObject(window)
    , m_window(window)
{
    // setTrayIcon already queues a refresh, so the pending flag keeps the call at the end of the
    // constructor from queueing a second one.
    setTrayIcon(new SystemTrayIcon);
    setEventNotifier(new DBusNotifier);

    window->installEventFilter(this);
    EventTable *table = window->eventTable();
    connect(table, &QAbstractItemModel::dataChanged, this, &DesktopConnector::statusChanged);
    connect(table, &QAbstractItemModel::rowsInserted, this, &DesktopConnector::statusChanged);
    connect(table, &QAbstractItemModel::rowsRemoved, this, &DesktopConnector::statusChanged);
    connect(table, &QAbstractItemModel::modelReset, this, &DesktopConnector::statusChanged);
    connect(table, &QAbstractItemModel::layoutChanged, this, &DesktopConnector::statusChanged);
    statusChanged();
}

DesktopConnector::~DesktopConnector() = default;

void DesktopConnector::setTrayIcon(TrayIcon *tray)
{
    // Deleting the old icon also ends its connections to this object.
    delete m_tray;
    m_tray = tray;
    m_tray->setParent(this);
    connect(m_tray, &TrayIcon::showWindowRequested, this, &DesktopConnector::showWindow);
    connect(m_tray, &TrayIcon::hideWindowRequested, this, &DesktopConnector::hideWindow);
    connect(m_tray, &TrayIcon::startRequested, this,
            [this] { m_window->OnCommand(CommandId::ScheduleStart); });
    connect(m_tray, &TrayIcon::stopRequested, this,
            [this] { m_window->OnCommand(CommandId::ScheduleStop); });
    connect(m_tray, &TrayIcon::quitRequested, this, &DesktopConnector::quit);
    // The new icon gets the current status on the next queued refresh.
    statusChanged();
}

void DesktopConnector::setEventNotifier(EventNotifier *notifier)
{
    delete m_notifier;
    m_notifier = notifier;
    m_notifier->setParent(this);
}

void DesktopConnector::eventFired(int row)
{
    const EventTable *table = m_window->eventTable();
    m_notifier->notifyEventFired(table->text(row, EventTable::EventName),
                                 table->text(row, EventTable::Interval));
}

void DesktopConnector::statusChanged()
{
    // While a refresh is queued, further changes need nothing more, since updateTray reads
    // everything fresh when it runs.
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(this, &DesktopConnector::updateTray, Qt::QueuedConnection);
}

void DesktopConnector::updateTray()
{
    // The flag is cleared first, so a change made during or after this build queues a new refresh.
    m_updatePending = false;
    TrayStatus status;
    status.running = m_window->isCountDownRunning();
    // A minimised window counts as not shown.
    status.windowShown = m_window->isVisible() && !m_window->isMinimized();
    // With no next event, the next-event fields keep TrayStatus's defaults.
    if (const std::optional<NextEvent> next = FindNextEvent(*m_window->eventTable())) {
        status.hasNextEvent = true;
        status.nextEvent = next->name;
        status.nextStartIn = next->startIn;
    }
    m_tray->setStatus(status);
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
    // The filter only watches: every event goes on to the window unchanged.
    return QObject::eventFilter(watched, event);
}

bool DesktopConnector::raiseOtherDialog()
{
    // While the user is busy in another of the program's dialogs (an event
    // being edited, a file dialog, a question) the window stays as it is,
    // and that dialog comes to the front instead.
    QWidget *modal = QApplication::activeModalWidget();
    // With no modal dialog, or with the main window itself modal, there is nothing else to bring
    // forward.
    if (!modal || modal == m_window)
        return false;
    // The main window is raised first, so the dialog raised after it ends up on top.
    m_window->RaiseWindow();
    modal->raise();
    modal->activateWindow();
    return true;
}

void DesktopConnector::showWindow()
{
    m_window->RaiseWindow();
}

void DesktopConnector::hideWindow()
{
    if (!raiseOtherDialog())
        m_window->HideToTray();
}

void DesktopConnector::quit()
{
    // Quitting also waits while another dialog is open.
    if (raiseOtherDialog())
        return;
    // The question about unsaved changes belongs to a window on screen.
    if (m_window->isModified() && (!m_window->isVisible() || m_window->isMinimized()))
        m_window->RaiseWindow();
    // The close box's road: the question, then the schedule is remembered.
    m_window->close();
}
