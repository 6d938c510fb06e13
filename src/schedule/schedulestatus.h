#pragma once

#include "schedule/nextevent.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// What the schedule is doing, as the tray's tooltip, the main window and
// the program's status on the session bus tell it.
struct ScheduleStatus
{
    enum class State {
        // Between Stop and Start.
        Stopped,
        // Counting down, or playing the event that fired.
        Running,
        // The whole count-down stands for a while: `reason` says why when
        // something outside stops it (the screen is locked), `until` says
        // when it goes on where that is known.
        Paused,
        // Counting goes on, but events that come due wait for `reason` to
        // pass (a call, a presentation).
        Holding,
    };

    State state = State::Stopped;
    QString reason;
    QDateTime until;
    // The events that came due and wait, in the order they will fire.
    QStringList waiting;
    // The enabled event due next, when there is one.
    std::optional<NextEvent> next;

    friend bool operator==(const ScheduleStatus &, const ScheduleStatus &) = default;
};

// Paused by "Pause for": until a known moment, for no reason from outside.
inline bool IsPausedForAWhile(const ScheduleStatus &status)
{
    return status.state == ScheduleStatus::State::Paused && status.until.isValid()
           && status.reason.isEmpty();
}

class CountDownController;
class EventTable;
class SchedulePause;

// The status of the schedule run by `countDown` over `table`: stopped,
// running, paused (by the user for a while, outside working hours, the
// screen locked) or holding, and the event due next.
ScheduleStatus CurrentStatus(const CountDownController &countDown, const SchedulePause &pause,
                             const EventTable &table);

// The status in one line, for example "Parlowen: running", "Parlowen:
// paused until 14:30", "Parlowen: paused (screen locked)", "Parlowen:
// holding (microphone in use) — Stretch waits" or "Parlowen: outside
// working hours — resumes Mon 09:00". A moment on the day of `now` shows
// its time of day, one within the week its weekday too, and a later one its
// date.
QString StatusHeadline(const ScheduleStatus &status, const QDateTime &now);

// The locale's short format for a time of day without its seconds, if it
// has any: the minutes that pauses, holds and working hours are set in.
QString MinuteTimeFormat(const QLocale &locale);

// The headline, and on a second line the event due next: with the time of
// day it fires while the count-down counts, with its "Start in" while it
// stands still.
QString StatusText(const ScheduleStatus &status, const QDateTime &now);
