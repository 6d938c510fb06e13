/*
 * Counts a row's "Start in" time down one second at a time and tells when it has run out. It
 * checks a date and time against the play window. It keeps per-row due marks indexed like the
 * event table's rows.
 */
#include "schedule/countdown.h"

#include <algorithm>

bool CountDownOneSecond(TimeParts &startIn)
{
    // Works on a copy so the value stays as it was on the false return, reached only from
    // 00:00:00; 01:00:00 becomes 00:59:59.
    TimeParts t = startIn;
    if (--t.seconds < 0) {
        t.seconds = 59;
        if (--t.minutes < 0) {
            t.minutes = 59;
            if (--t.hours < 0)
                return false;
        }
    }
    startIn = t;
    return true;
}

bool HasRunOut(const TimeParts &t)
{
    return t.hours <= 0 && t.minutes <= 0 && t.seconds <= 0;
}

bool HasRunOut(QStringView startInText)
{
    // Of a text of digits in the count-down's "HH:MM:SS" shape, only one of
    // zeros reads as nothing left; any other text is read through.
    const QStringView text = startInText;
    // "00:00:00" is run out and "00:00:01" is not. "0:0:0" is not eight characters long and goes
    // through ParseTimeText.
    if (text.size() == 8 && text[2] == u':' && text[5] == u':') {
        bool zeros = true;
        for (qsizetype i : {0, 1, 3, 4, 6, 7}) {
            if (text[i] < u'0' || text[i] > u'9')
                return HasRunOut(ParseTimeText(text));
            zeros = zeros && text[i] == u'0';
        }
        return zeros;
    }
    return HasRunOut(ParseTimeText(text));
}

qint64 SecondsLeft(const TimeParts &t)
{
    if (HasRunOut(t))
        return 0;
    // The max covers parts of mixed sign: 0 hours, -5 minutes and 10 seconds are not run out, but
    // sum to -290, which gives 0.
    return std::max<qint64>(0, qint64(t.hours) * 3600 + qint64(t.minutes) * 60 + t.seconds);
}

bool PlayWindow::admits(const QDateTime &now) const
{
    if (!enabled)
        return true;
    const qint64 n = now.toSecsSinceEpoch();
    return n >= from.toSecsSinceEpoch() && n <= to.toSecsSinceEpoch();
}

std::optional<qint64> DueRecord::dueSince(int row) const
{
    if (row < 0 || row >= m_dueSince.size() || m_dueSince.at(row) == NotDue)
        return std::nullopt;
    return m_dueSince.at(row);
}

void DueRecord::markDue(int row, qint64 tick)
{
    if (row >= 0 && row < m_dueSince.size())
        m_dueSince[row] = tick;
}

void DueRecord::forget(int row)
{
    markDue(row, NotDue);
}

void DueRecord::insertRows(int first, int count)
{
    // first may equal the size, which appends at the end. Ranges that fall outside the list are
    // ignored rather than clamped.
    if (first < 0 || first > m_dueSince.size() || count <= 0)
        return;
    m_dueSince.insert(first, count, NotDue);
}

void DueRecord::removeRows(int first, int count)
{
    if (first < 0 || count <= 0 || first + count > m_dueSince.size())
        return;
    m_dueSince.remove(first, count);
}
