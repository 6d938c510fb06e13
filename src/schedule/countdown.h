#pragma once

#include "schedule/timetext.h"

#include <QDateTime>
#include <QList>

#include <optional>

// Takes one second off a "Start in" value, borrowing from the minutes and
// hours. Returns false, leaving the value alone, when there was nothing left
// to count: the event fires.
bool CountDownOneSecond(TimeParts &startIn);

// A "Start in" value with no part above zero: the next tick that counts the
// row fires it instead.
bool HasRunOut(const TimeParts &startIn);
// The same of a "Start in" text. One as the count-down writes them is read
// at a glance; the due rows are looked for among all rows on every tick.
bool HasRunOut(QStringView startInText);

// Seconds left before a "Start in" value runs out, as CountDownOneSecond
// counts it: a value with no part above zero has nothing left, whatever the
// sign of its parts.
qint64 SecondsLeft(const TimeParts &startIn);

// The "Play between" span. While it is switched on, the count-down stands
// still unless the current date and time lie within it, both ends included,
// compared to the second.
struct PlayWindow
{
    bool enabled = false;
    QDateTime from;
    QDateTime to;

    bool admits(const QDateTime &now) const;
};

// When each row's count-down ran out, counted in ticks, so that of several
// events due at once the one that has waited longest fires first. Rows have
// no identity but their index: the event table moves a row's mark with it
// when rows are inserted or removed, and drops it when the row's "Start in"
// or its state changes.
class DueRecord
{
public:
    // The number of the last tick on which the rows counted down.
    qint64 lastTick() const { return m_lastTick; }
    void advanceTick() { ++m_lastTick; }

    // The first tick on which the row could fire; none when it is not known
    // to be due.
    std::optional<qint64> dueSince(int row) const;
    void markDue(int row, qint64 tick);
    void forget(int row);

    void insertRows(int first, int count);
    void removeRows(int first, int count);
    void clear() { m_dueSince.clear(); }

private:
    static constexpr qint64 NotDue = -1;

    qint64 m_lastTick = 0;
    // One entry for each row of the table, in its order.
    QList<qint64> m_dueSince;
};
