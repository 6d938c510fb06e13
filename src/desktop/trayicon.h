#pragma once

#include "schedule/pauseplan.h"
#include "schedule/schedulestatus.h"

#include <QObject>
#include <QString>

// What the tray shows of the program.
struct TrayStatus
{
    ScheduleStatus schedule;
    // The main window is on screen: visible and not minimised.
    bool windowShown = true;

    friend bool operator==(const TrayStatus &, const TrayStatus &) = default;
};

// The program's icon in the desktop's tray. The main window tells it the
// state to show; the icon's menu and clicks ask for the window's commands.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setStatus(const TrayStatus &status) = 0;

signals:
    void showWindowRequested();
    void hideWindowRequested();
    void startRequested();
    void stopRequested();
    void pauseRequested(PauseChoice choice);
    void resumeRequested();
    void skipNextRequested();
    void preferencesRequested();
    void quitRequested();
};
