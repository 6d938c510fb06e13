#pragma once

#include "schedule/countdown.h"
#include "schedule/holdstate.h"
#include "schedule/playbackworker.h"
#include "schedule/workingweek.h"
#include "schedule/schedulestatus.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

class EventTable;
class PlaybackEngine;
class QTimer;

// Runs the schedule between Start and Stop: while it runs, timer 111 ticks
// once a second and every tick counts the events down by the tick's rules,
// the playback engine playing the one that fires. Besides the table it
// holds what the ticks read: the clock, the pause after each play and the
// "Play between" times of day. The play window lies on the calendar day of
// the tick, so it moves on with the first tick of each new day.
class CountDownController : public QObject
{
    Q_OBJECT

public:
    static constexpr int TimerId = 111;
    static constexpr int TickMs = 1000;

    // Every play goes to `playSound`.
    explicit CountDownController(EventTable *table, SoundPlayer playSound = PlayEventSound,
                                 QObject *parent = nullptr);
    ~CountDownController() override;

    // Starting a running count-down again restarts its period.
    void start();
    // A play in progress and its pause run to their end; the "Start in"
    // values stay where they stood.
    void stop();
    bool isRunning() const;
    // For good, before the table goes: the timer stops and a play is cut
    // short and waited for. Nobody is told: the owner is ending.
    void shutdown();

    // One tick, as the timer runs it; the id is not looked at. A tick that
    // begins while another has not finished returns at once.
    void OnTimer(int nIDEvent);
    // True while a tick runs: what changes the table then is the count-down.
    bool isTicking() const { return m_inTick; }

    void setPauseText(const QString &text);
    void setPlayWindow(bool enabled, QTime from, QTime to);
    // The one place that decides whether the count-down may count at `now`:
    // every reason to hold it back belongs here.
    bool mayCountAt(const QDateTime &now) const;

    // The working hours, when the count-down is to run only in them; none
    // for any day and time. They and the play window must both admit a
    // moment for the count-down to count.
    void setWorkingHours(std::optional<WorkingWeek> week);
    const std::optional<WorkingWeek> &workingHours() const { return m_workingHours; }
    // While the working hours hold the count-down back at `now`, the moment
    // they let it go on (invalid when no day has any); none while they
    // admit it.
    std::optional<QDateTime> outsideWorkingHoursUntil(const QDateTime &now) const;
    // A hold lets the count-down go on while the events that come due wait
    // at 00:00:00; they fire one after another, in the order they came due,
    // once every hold has been off for HoldState::GraceSeconds. A pause
    // stands the whole count-down still. Either, as it begins, ends the play
    // under way. `reason` is the user's word for it ("microphone in use").
    void setHold(const QString &reason, bool on);
    void setPaused(const QString &reason, bool on);
    const HoldState &holds() const { return m_holds; }
    // The names of the events due and waiting, in the order they will fire.
    QStringList waitingEvents() const;
    // A running count-down held back says so in `status`: paused or
    // holding, the oldest reason, and what waits.
    void describeHolds(ScheduleStatus &status) const;
    // Ends the play under way, as a hold does, holding nothing back (the
    // computer is about to sleep).
    void interruptPlay();
    // Every enabled event's "Start in" from its interval again: the user has
    // been away long enough for that to have been the break.
    void restartFromIntervals();

    QDateTime now() const { return m_clock(); }
    void setClockForTesting(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    PlaybackEngine *engine() const { return m_engine.get(); }

signals:
    // The row of the event table that has just fired.
    void eventFired(int row);
    void runningChanged(bool running);
    // A tick on a calendar day other than the last tick's: the play window
    // lies on `day` from now on.
    void playDayChanged(QDate day);
    // A tick found the working hours begin or cease to hold the count-down
    // back.
    void outsideWorkingHoursChanged(bool outside);
    // A hold or a pause began or ended.
    void holdsChanged();

private:
    PlayWindow playWindowOn(QDate day) const;
    bool workingHoursAdmit(const QDateTime &now) const;

    EventTable *m_table;
    std::unique_ptr<PlaybackEngine> m_engine;
    QTimer *m_timer;
    std::function<QDateTime()> m_clock = &QDateTime::currentDateTime;
    QString m_pauseText;
    bool m_playBetween = false;
    QTime m_from;
    QTime m_to;
    QDate m_day;
    bool m_inTick = false;
    std::optional<WorkingWeek> m_workingHours;
    bool m_outsideWorkingHours = false;
    HoldState m_holds;
};
