#pragma once

class EventTable;
class QString;

// The first row whose event is named `eventName`; -1 when none is.
int FindEventRow(const EventTable &table, const QString &eventName);

// Skip next: the enabled event due next (the one the status names) starts
// its count-down again from its "Interval", as if it had fired, without
// playing. Returns its row; -1 when no event is enabled.
int SkipNextEvent(EventTable &table);

// Snooze: the row's "Start in" becomes `minutes` when that is sooner than
// what it holds, so the event speaks again then at the latest. False when
// the row does not exist.
bool SnoozeEvent(EventTable &table, int row, int minutes);
