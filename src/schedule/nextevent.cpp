/*
 * Finds the next event: a row already due wins outright; otherwise a scan keeps the enabled row
 * with the fewest seconds left.
 */
#include "schedule/nextevent.h"

#include "schedule/countdown.h"
#include "schedule/eventtable.h"
#include "schedule/scheduletick.h"
#include "schedule/timetext.h"

std::optional<NextEvent> FindNextEvent(const EventTable &table)
{
    // Of the rows at 00:00:00 the tick picks the one that came due first.
    if (const int due = RowDueLongest(table); due >= 0)
        return NextEvent{due, table.text(due, EventTable::EventName),
                         table.text(due, EventTable::StartIn)};
    int best = -1;
    qint64 bestSeconds = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        // Disabled rows never count, whatever their "Start in" holds.
        if (!table.isEnabled(row))
            continue;
        const qint64 seconds = SecondsLeft(ParseTimeText(table.text(row, EventTable::StartIn)));
        // The strict < keeps the upper of equal rows: rows 2 and 5, both at 00:10:00, give row 2.
        if (best < 0 || seconds < bestSeconds) {
            best = row;
            bestSeconds = seconds;
        }
    }
    if (best < 0)
        return std::nullopt;
    return NextEvent{best, table.text(best, EventTable::EventName),
                     table.text(best, EventTable::StartIn)};
}
