#pragma once

// The event names of a schedule, top row first: what most checks of a
// table or a schedule file compare.

#include "schedule/eventtable.h"

#include <QList>
#include <QStringList>

inline QStringList EventNames(const QList<EventRow> &rows)
{
    QStringList names;
    for (const EventRow &row : rows)
        names << row.cells[EventTable::EventName];
    return names;
}

inline QStringList EventNames(const EventTable &table)
{
    QList<EventRow> rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows << table.row(r);
    return EventNames(rows);
}
