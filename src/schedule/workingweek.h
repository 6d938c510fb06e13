#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QTimeZone>

#include <array>
#include <optional>

// A span of working time on one day, in wall-clock times of the day: from
// its first minute up to, not including, its last, so that "09:00-12:30"
// and "12:30-17:00" meet without a gap or an overlap. It never crosses
// midnight.
struct WorkingSpan
{
    QTime from;
    QTime to;

    // Both times given, and the end after the start on the same day.
    bool isValid() const { return from.isValid() && to.isValid() && from < to; }

    friend bool operator==(const WorkingSpan &, const WorkingSpan &) = default;
};

// The hours of each day of the week in which the count-down may run. Times
// are the wall clock's in the time zone asked with: on a day the clocks go
// forward a span across the missing hour is an hour shorter, on the day
// they go back a span across the repeated hour an hour longer; a span is
// always one stretch of time.
class WorkingWeek
{
public:
    static constexpr int MaxSpansPerDay = 2;

    // No working time on any day.
    WorkingWeek() = default;
    // Monday to Friday 09:00-17:00, the weekend off: what a new user gets.
    static WorkingWeek officeHours();

    // The week from the text of each day, Monday first, as KQ.ini keeps
    // them: a day that cannot be read is a day off, and goes into
    // `unreadable` when given.
    static WorkingWeek fromDayTexts(const QStringList &days, QList<Qt::DayOfWeek> *unreadable = nullptr);
    // Each day's text, Monday first.
    QStringList dayTexts() const;

    // In the order they begin.
    QList<WorkingSpan> spans(Qt::DayOfWeek day) const;
    void setSpans(Qt::DayOfWeek day, QList<WorkingSpan> spans);

    // Whether `moment` lies in working time, reckoned in `zone`.
    bool admits(const QDateTime &moment, const QTimeZone &zone) const;
    // The first moment after `after` at which a span begins, reckoned in
    // `zone`; invalid when no day has any.
    QDateTime nextStart(const QDateTime &after, const QTimeZone &zone) const;

    friend bool operator==(const WorkingWeek &, const WorkingWeek &) = default;

private:
    std::array<QList<WorkingSpan>, 7> m_days;
};

// One day's spans from their text, "HH:MM-HH:MM" each, parted by commas, an
// empty text for a day off (for example "09:00-12:30,13:30-17:30"). None
// when the text cannot be read: a time that is no time, a span that ends
// before it starts or crosses midnight, more spans than a day holds.
std::optional<QList<WorkingSpan>> ParseWorkingDay(QStringView text);
QString WorkingDayText(const QList<WorkingSpan> &spans);
