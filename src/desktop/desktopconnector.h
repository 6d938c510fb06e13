#pragma once

#include <QElapsedTimer>
#include <QObject>

class ControlService;
class CountDownController;
class DesktopHost;
class HoldMonitor;
class SchedulePause;
class EventNotifier;
class TrayIcon;

// Joins the main window to the desktop around it: keeps the tray icon in step
// with the window and the schedule, carries out the tray's commands through
// the window's own commands, and announces the events that fire. It knows
// the window only as a DesktopHost.
class DesktopConnector : public QObject
{
    Q_OBJECT

public:
    // Starts with the real tray icon and notifier.
    explicit DesktopConnector(DesktopHost *host, QObject *parent = nullptr);
    ~DesktopConnector() override;

    // Puts another tray icon or notifier in place (a test's own); takes it over.
    void setTrayIcon(TrayIcon *tray);
    void setEventNotifier(EventNotifier *notifier);
    TrayIcon *trayIcon() const { return m_tray; }
    EventNotifier *eventNotifier() const { return m_notifier; }
    ControlService *controlService() const { return m_control; }

    // Follows the schedule's run: a fired event is announced, a change of
    // its state shown in the tray, and the desktop's holds (a call, the
    // screen locked...) are told to the count-down.
    void followSchedule(CountDownController *countDown, SchedulePause *pause);
    HoldMonitor *holds() const { return m_holds; }

    // The row of the event table that has just fired.
    void eventFired(int row);
    // The schedule or the window has changed; the tray shows it once the
    // current event has been handled, however many changes it made.
    void statusChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr qint64 CountingLookMs = 60 * 1000;

    void tableChanged();
    void updateTray();
    void showWindow();
    void hideWindow();
    void showPreferences();
    void quit();
    bool raiseOtherDialog();

    DesktopHost *m_host;
    TrayIcon *m_tray = nullptr;
    EventNotifier *m_notifier = nullptr;
    ControlService *m_control = nullptr;
    HoldMonitor *m_holds = nullptr;
    CountDownController *m_countDown = nullptr;
    bool m_updatePending = false;
    // Since the tray and the bus were last brought up to date.
    QElapsedTimer m_sinceUpdate;
};
