#include "schedule/scheduletick.h"

#include "schedule/countdown.h"
#include "schedule/eventtable.h"
#include "schedule/playbackengine.h"
#include "schedule/timetext.h"

#include <algorithm>

QList<int> RowsInFiringOrder(const EventTable &table, QList<int> *unmarked)
{
    const DueRecord &due = table.dueRecord();
    const qint64 nextTick = due.lastTick() + 1;
    QList<std::pair<qint64, int>> dueRows;
    for (int i = 0; i < table.rowCount(); ++i) {
        // Read in place: this runs over every row on every tick.
        if (!table.isEnabled(i) || !HasRunOut(table.row(i).cells[EventTable::StartIn]))
            continue;
        const std::optional<qint64> marked = due.dueSince(i);
        if (!marked && unmarked)
            unmarked->append(i);
        dueRows.append({marked.value_or(nextTick), i});
    }
    // By the tick each came due on, then from the top.
    std::sort(dueRows.begin(), dueRows.end());
    QList<int> rows;
    rows.reserve(dueRows.size());
    for (const auto &[since, row] : std::as_const(dueRows))
        rows.append(row);
    return rows;
}

int RowDueLongest(const EventTable &table, QList<int> *unmarked)
{
    const QList<int> rows = RowsInFiringOrder(table, unmarked);
    return rows.isEmpty() ? -1 : rows.first();
}

TickResult ScheduleTick(EventTable &table, PlaybackEngine &engine, const PlayWindow &window,
                        const QDateTime &now, QStringView pauseText, bool mayFire)
{
    TickResult result;
    if (!window.admits(now))
        return result;
    result.counted = true;
    engine.clearStopRequest();
    if (engine.isBusy())
        return result;

    // A row is due from the tick after the one that left it at 00:00:00: a
    // row already waiting then goes before it, and a row whose interval is
    // 00:00:00 lets every other due row fire before it fires again. A row
    // found at 00:00:00 without a mark is due from this tick.
    const EventTable::ChangeBatch batch(table);
    QList<int> unmarked;
    const int dueLongest = RowDueLongest(table, &unmarked);
    const int toFire = mayFire ? dueLongest : -1;
    DueRecord &due = table.dueRecord();
    due.advanceTick();
    const qint64 tick = due.lastTick();
    for (int row : std::as_const(unmarked))
        due.markDue(row, tick);

    for (int i = 0; i < table.rowCount(); ++i) {
        if (!table.isEnabled(i))
            continue;
        // Read in place: this runs over every row on every tick.
        TimeParts startIn = ParseTimeText(table.row(i).cells[EventTable::StartIn]);
        if (i == toFire) {
            startIn = ParseTimeText(table.text(i, EventTable::Interval));
            const int repetitions = LeadingNumber(table.text(i, EventTable::Repetition));
            const bool started =
                engine.startWorker(engine.makeJob(i, repetitions, LeadingNumber(pauseText)));
            result.firedRow = i;
            table.setStartIn(i, startIn);
            if (HasRunOut(startIn))
                due.markDue(i, tick + 1);
            // Nothing counts while the worker plays; a worker that could not
            // start leaves the rest of the tick to run as if none had fired.
            if (started)
                break;
            continue;
        }
        // A due row that is not the one to fire waits at 00:00:00.
        if (!CountDownOneSecond(startIn))
            continue;
        table.setStartIn(i, startIn);
        if (HasRunOut(startIn))
            due.markDue(i, tick + 1);
    }
    return result;
}
