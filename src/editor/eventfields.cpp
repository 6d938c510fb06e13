/*
 * Converts one event between the editor's separate text fields and the cells of a table row.
 * ComposeTimeText joins times into "HH:MM:SS", and the split functions read them back by fixed
 * character positions. The two therefore round-trip only while each part fits in two characters;
 * longer parts are normalised through total seconds. Which repetition value the user entered
 * travels as a trailing marker on the count cell or the length cell.
 */
#include "editor/eventfields.h"

#include "schedule/timetext.h"

#include <algorithm>

namespace {
// The largest duration the two-digit slots of a time text can hold.
constexpr qint64 LargestTimeTextSeconds = 99 * 3600 + 59 * 60 + 59;

QString twoCharacterPart(const QString &part)
{
    if (part.isEmpty())
        return QStringLiteral("00");
    if (part.size() == 1)
        return u'0' + part;
    return part;
}
} // namespace

QString ComposeTimeText(const QString &hours, const QString &minutes, const QString &seconds)
{
    if (hours.size() > 2 || minutes.size() > 2 || seconds.size() > 2) {
        const auto part = [](const QString &text) { return qint64(std::max(LeadingNumber(text), 0)); };
        // Negative or unreadable parts count as 0, and the cap keeps the hours within two digits.
        // Example: "1", "125", "0" gives 3600 + 7500 = 11100 seconds, passed on as 3 hours, 5
        // minutes and 0 seconds.
        const qint64 total = std::min(part(hours) * 3600 + part(minutes) * 60 + part(seconds),
                                      LargestTimeTextSeconds);
        return FormatTimeText(int(total / 3600), int(total % 3600 / 60), int(total % 60));
    }
    return twoCharacterPart(hours) + u':' + twoCharacterPart(minutes) + u':'
           + twoCharacterPart(seconds);
}

TimeTextParts SplitIntervalText(const QString &cell)
{
    return {cell.left(2), cell.mid(3, 2), cell.right(2)};
}

TimeTextParts SplitLengthText(const QString &cell)
{
    return {cell.left(2), cell.mid(3, 2), cell.mid(6, 2)};
}

EventFields NewEventFields(const QString &waveFile)
{
    EventFields fields;
    fields.eventName = QStringLiteral("No_Name");
    fields.waveFile = waveFile;
    fields.repCount = QStringLiteral("50");
    fields.intervalHour = QStringLiteral("1");
    fields.intervalMin = QStringLiteral("0");
    fields.intervalSec = QStringLiteral("0");
    fields.repHour = QStringLiteral("0");
    fields.repMin = QStringLiteral("5");
    fields.repSec = QStringLiteral("0");
    fields.countMode = 0;
    return fields;
}

EventFields EventFieldsFromRow(const EventRow &row)
{
    EventFields fields;
    fields.eventName = row.cells[EventTable::EventName];
    fields.waveFile = row.cells[EventTable::WaveFile];

    const TimeTextParts interval = SplitIntervalText(row.cells[EventTable::Interval]);
    fields.intervalHour = interval.hours;
    fields.intervalMin = interval.minutes;
    fields.intervalSec = interval.seconds;

    fields.repCount = row.cells[EventTable::Repetition];
    // The marker is stripped from the count so the edit shows the bare number. A marker on the
    // length cell is left out by SplitLengthText's fixed positions instead.
    fields.countMode = fields.repCount.endsWith(EnteredValueMarker) ? 1 : 0;
    if (fields.countMode)
        fields.repCount.chop(1);

    const TimeTextParts length = SplitLengthText(row.cells[EventTable::Length]);
    fields.repHour = length.hours;
    fields.repMin = length.minutes;
    fields.repSec = length.seconds;
    return fields;
}

std::array<QString, EventTable::ColumnCount> EventCells(const EventFields &fields)
{
    const QString interval = ComposeTimeText(fields.intervalHour, fields.intervalMin, fields.intervalSec);
    QString count = fields.repCount;
    // The marker is appended after the text is composed, so it ends up after the seconds, where
    // SplitLengthText skips it and the endsWith check in EventFieldsFromRow finds it on the count.
    QString length = ComposeTimeText(fields.repHour, fields.repMin, fields.repSec);
    (fields.countMode ? count : length) += EnteredValueMarker;

    std::array<QString, EventTable::ColumnCount> cells;
    cells[EventTable::EventName] = fields.eventName;
    cells[EventTable::WaveFile] = fields.waveFile;
    cells[EventTable::StartIn] = interval;
    cells[EventTable::Interval] = interval;
    cells[EventTable::Repetition] = count;
    cells[EventTable::Length] = length;
    return cells;
}
