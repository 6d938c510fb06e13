#pragma once

#include "schedule/schedulestatus.h"

#include <QDateTime>
#include <QString>

class EventTable;
class QWidget;

// What the desktop side asks of the program's main window: the window the
// tray shows and hides, the schedule it shows, and the window's own
// commands, which do exactly what the menus do. The main window implements
// it; a test hands in one of its own.
class DesktopHost
{
public:
    virtual ~DesktopHost() = default;

    // The window the tray shows and hides, and whose state it watches.
    virtual QWidget *hostWindow() = 0;
    virtual EventTable *hostEventTable() = 0;
    virtual ScheduleStatus scheduleStatus() const = 0;
    virtual bool hasUnsavedChanges() const = 0;

    // The "Parlo" menu's Start and Stop.
    virtual void startSchedule() = 0;
    virtual void stopSchedule() = 0;
    // "Pause for": the count-down stands until `end`, then starts by itself.
    virtual void pauseScheduleUntil(const QDateTime &end) = 0;
    // "Resume now": the pause ends and the count-down starts.
    virtual void resumeSchedule() = 0;
    // "Skip next": the event due next starts its count-down again unplayed.
    virtual void skipNextEvent() = 0;
    // The time the schedule goes by.
    virtual QDateTime scheduleTime() const = 0;
    // The schedule file in use.
    virtual QString schedulePath() const = 0;
    // A notification's Snooze and Show, for the (first) event of that name:
    // it speaks again soon; the window comes up with its row selected.
    virtual void snoozeEvent(const QString &eventName) = 0;
    virtual void revealEvent(const QString &eventName) = 0;
    // Brings the window to the front, also from minimised or hidden.
    virtual void raiseWindow() = 0;
    // Hides the window into the tray; the schedule runs on.
    virtual void hideToTray() = 0;
    // File > Preferences...
    virtual void showPreferences() = 0;
    // Closes the window as its close box does: the question about unsaved
    // changes first, then the schedule is remembered.
    virtual void closeWindow() = 0;
};
