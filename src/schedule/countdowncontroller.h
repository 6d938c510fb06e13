#pragma once

#include "schedule/countdown.h"
#include "schedule/playbackworker.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>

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

    void setPauseText(const QString &text);
    void setPlayWindow(bool enabled, QTime from, QTime to);
    // The one place that decides whether the count-down may count at `now`:
    // every reason to hold it back belongs here.
    bool mayCountAt(const QDateTime &now) const;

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

private:
    PlayWindow playWindowOn(QDate day) const;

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
};
