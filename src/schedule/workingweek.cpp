#include "schedule/workingweek.h"

#include <algorithm>

namespace {

constexpr qint64 SecondsPerDay = 24 * 60 * 60;
const QString TimeFormat = QStringLiteral("HH:mm");
// Reading also takes an hour without its leading zero.
const QString ReadTimeFormat = QStringLiteral("H:mm");

QDateTime utcAt(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// The first and the last moment (seconds since 1970) at which the clock of
// `zone` shows `time` on `day`: one moment on most days, two an hour apart
// where the clocks go back over it, and the moment of the jump where they
// go forward over it.
struct Showing
{
    qint64 first;
    qint64 last;
};

Showing momentsShowing(QDate day, QTime time, const QTimeZone &zone)
{
    const qint64 wall = QDateTime(day, time, Qt::UTC).toSecsSinceEpoch();
    // Between the offsets in force a day either side lies at most one change
    // of the clocks; each offset gives one moment that may show the time.
    const int before = zone.offsetFromUtc(utcAt(wall - SecondsPerDay));
    const int after = zone.offsetFromUtc(utcAt(wall + SecondsPerDay));
    std::optional<Showing> showing;
    for (const int offset : {before, after}) {
        const qint64 moment = wall - offset;
        if (moment + zone.offsetFromUtc(utcAt(moment)) != wall)
            continue;
        showing = showing ? Showing{std::min(showing->first, moment), std::max(showing->last, moment)}
                          : Showing{moment, moment};
    }
    if (showing)
        return *showing;
    const QDateTime jump = zone.nextTransition(utcAt(wall - std::max(before, after))).atUtc;
    const qint64 at = jump.isValid() ? jump.toSecsSinceEpoch() : wall - before;
    return {at, at};
}

// The stretch of time a span covers on `day`: from the first moment the
// clock shows its start up to the last moment it shows its end.
Showing stretchOf(QDate day, const WorkingSpan &span, const QTimeZone &zone)
{
    return {momentsShowing(day, span.from, zone).first, momentsShowing(day, span.to, zone).last};
}

} // namespace

WorkingWeek WorkingWeek::officeHours()
{
    WorkingWeek week;
    for (int day = Qt::Monday; day <= Qt::Friday; ++day)
        week.setSpans(Qt::DayOfWeek(day), {{QTime(9, 0), QTime(17, 0)}});
    return week;
}

WorkingWeek WorkingWeek::fromDayTexts(const QStringList &days, QList<Qt::DayOfWeek> *unreadable)
{
    WorkingWeek week;
    for (int day = Qt::Monday; day <= Qt::Sunday && day <= days.size(); ++day) {
        if (const auto spans = ParseWorkingDay(days.at(day - 1)))
            week.setSpans(Qt::DayOfWeek(day), *spans);
        else if (unreadable)
            unreadable->append(Qt::DayOfWeek(day));
    }
    return week;
}

QStringList WorkingWeek::dayTexts() const
{
    QStringList texts;
    for (const QList<WorkingSpan> &spans : m_days)
        texts << WorkingDayText(spans);
    return texts;
}

QList<WorkingSpan> WorkingWeek::spans(Qt::DayOfWeek day) const
{
    return m_days.at(day - 1);
}

void WorkingWeek::setSpans(Qt::DayOfWeek day, QList<WorkingSpan> spans)
{
    std::sort(spans.begin(), spans.end(),
              [](const WorkingSpan &a, const WorkingSpan &b) { return a.from < b.from; });
    m_days.at(day - 1) = std::move(spans);
}

bool WorkingWeek::admits(const QDateTime &moment, const QTimeZone &zone) const
{
    const qint64 at = moment.toSecsSinceEpoch();
    const QDate today = moment.toTimeZone(zone).date();
    // Where the clocks change at midnight, a moment of one day can lie in a
    // span of the day before or after.
    for (QDate day = today.addDays(-1); day <= today.addDays(1); day = day.addDays(1)) {
        for (const WorkingSpan &span : m_days.at(day.dayOfWeek() - 1)) {
            const Showing stretch = stretchOf(day, span, zone);
            if (stretch.first <= at && at < stretch.last)
                return true;
        }
    }
    return false;
}

QDateTime WorkingWeek::nextStart(const QDateTime &after, const QTimeZone &zone) const
{
    const qint64 at = after.toSecsSinceEpoch();
    const QDate today = after.toTimeZone(zone).date();
    // A week and a day either side reach the same weekday again, whatever
    // the clocks did.
    for (QDate day = today.addDays(-1); day <= today.addDays(8); day = day.addDays(1)) {
        for (const WorkingSpan &span : m_days.at(day.dayOfWeek() - 1)) {
            // A span wholly inside the hour the clocks skip never begins.
            const Showing stretch = stretchOf(day, span, zone);
            if (stretch.first > at && stretch.first < stretch.last)
                return utcAt(stretch.first).toTimeZone(zone);
        }
    }
    return {};
}

std::optional<QList<WorkingSpan>> ParseWorkingDay(QStringView text)
{
    QList<WorkingSpan> spans;
    if (text.trimmed().isEmpty())
        return spans;
    const QList<QStringView> parts = text.split(u',');
    if (parts.size() > WorkingWeek::MaxSpansPerDay)
        return std::nullopt;
    for (const QStringView part : parts) {
        const QList<QStringView> ends = part.split(u'-');
        if (ends.size() != 2)
            return std::nullopt;
        const WorkingSpan span{QTime::fromString(ends[0].trimmed().toString(), ReadTimeFormat),
                               QTime::fromString(ends[1].trimmed().toString(), ReadTimeFormat)};
        if (!span.isValid())
            return std::nullopt;
        spans << span;
    }
    return spans;
}

QString WorkingDayText(const QList<WorkingSpan> &spans)
{
    QStringList texts;
    for (const WorkingSpan &span : spans)
        texts << span.from.toString(TimeFormat) + u'-' + span.to.toString(TimeFormat);
    return texts.join(u',');
}
