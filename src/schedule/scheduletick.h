#pragma once

#include <QDateTime>
#include <QList>
#include <QStringView>

class EventTable;
class PlaybackEngine;
struct PlayWindow;

// What one tick did.
struct TickResult
{
    // False when the play window held the tick back.
    bool counted = false;
    // The row that fired, or -1.
    int firedRow = -1;
};

// One second of the schedule. Outside the play window nothing happens.
// Otherwise the stop request is cleared and every enabled row counts its
// "Start in" down by one second; a row that has reached 00:00:00 fires
// instead: "Start in" is reloaded from its "Interval" and its wave file is
// handed to a playback worker, "Repetition" times with `pauseText` seconds
// after each play. While a worker is busy no row counts down, so at most one
// row fires per tick, and the rows below it wait for the next tick. Of
// several rows at 00:00:00 the one that came due first fires, the others
// wait as they stand. While `mayFire` is false (a hold is on) every row
// counts, but none fires: the due ones all wait at 00:00:00.
TickResult ScheduleTick(EventTable &table, PlaybackEngine &engine, const PlayWindow &window,
                        const QDateTime &now, QStringView pauseText, bool mayFire = true);

// The enabled row at 00:00:00 that the next tick fires: the one that came
// due on the earliest tick, of those due since the same tick the upper. A row
// that came due by other means than the count-down (loaded, edited, enabled)
// counts as due from the next tick on, and is put in `unmarked` if given.
// -1 when no row is due.
int RowDueLongest(const EventTable &table, QList<int> *unmarked = nullptr);

// Every enabled row at 00:00:00, in the order the ticks will fire them.
QList<int> RowsInFiringOrder(const EventTable &table, QList<int> *unmarked = nullptr);
