/*
 * Nudges to single events in the table: a row found by name, the next event restarted from its
 * interval without playing, and a snooze that only ever shortens a "Start in".
 */
#include "schedule/eventnudge.h"

#include "schedule/countdown.h"
#include "schedule/eventtable.h"
#include "schedule/nextevent.h"
#include "schedule/timetext.h"

int FindEventRow(const EventTable &table, const QString &eventName)
{
    for (int row = 0; row < table.rowCount(); ++row)
        if (table.text(row, EventTable::EventName) == eventName)
            return row;
    return -1;
}

int SkipNextEvent(EventTable &table)
{
    const std::optional<NextEvent> next = FindNextEvent(table);
    if (!next)
        return -1;
    table.setText(next->row, EventTable::StartIn,
                  FormatTimeText(ParseTimeText(table.text(next->row, EventTable::Interval))));
    return next->row;
}

bool SnoozeEvent(EventTable &table, int row, int minutes)
{
    if (row < 0 || row >= table.rowCount())
        return false;
    // 90 minutes becomes 01:30:00; a snooze longer than what is left changes nothing, yet the call
    // still returns true.
    const TimeParts snooze{minutes / 60, minutes % 60, 0};
    if (SecondsLeft(snooze) < SecondsLeft(ParseTimeText(table.text(row, EventTable::StartIn))))
        table.setText(row, EventTable::StartIn, FormatTimeText(snooze));
    return true;
}
