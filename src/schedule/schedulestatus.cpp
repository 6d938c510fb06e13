/*
 * Builds the schedule's status and turns it into text. CurrentStatus() reads the count-down, the
 * pause and the table into a ScheduleStatus. StatusHeadline() words its state, and StatusText()
 * adds the next event. moment() decides how much of a date a time needs, measured against now.
 */
#include "schedule/schedulestatus.h"

#include "schedule/countdowncontroller.h"
#include "schedule/countdown.h"
#include "schedule/schedulepause.h"
#include "schedule/timetext.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

QString moment(const QDateTime &when, const QDateTime &now)
{
    const QLocale locale;
    const QString time = locale.toString(when.time(), MinuteTimeFormat(locale));
    // Counted in calendar dates, not in 24-hour spans: 23:00 tonight to 01:00 tomorrow is one day.
    // With now on a Monday, a Wednesday 14:30 gives 2 and reads "Wed 14:30". Past days and those a
    // week or more ahead get the full date.
    const qint64 days = now.date().daysTo(when.date());
    if (days == 0)
        return time;
    if (days > 0 && days < 7)
        return locale.toString(when.date(), QStringLiteral("ddd")) + u' ' + time;
    return locale.toString(when.date(), QStringLiteral("d MMM yyyy")) + u' ' + time;
}

QString waitingText(const QStringList &waiting)
{
    if (waiting.isEmpty())
        return {};
    // The verb follows the count: one name gives " — Stretch waits", two give " — A, B wait". An
    // empty list adds nothing.
    return QStringLiteral(" \u2014 %1 %2")
        .arg(waiting.join(QStringLiteral(", ")),
             waiting.size() == 1 ? QStringLiteral("waits") : QStringLiteral("wait"));
}

} // namespace

QString MinuteTimeFormat(const QLocale &locale)
{
    // Seconds would only clutter a time set to the minute (some locales'
    // short format carries them).
    static const QRegularExpression seconds(QStringLiteral("[.:]ss"));
    // For example, "HH:mm:ss" becomes "HH:mm".
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

QString StatusHeadline(const ScheduleStatus &status, const QDateTime &now)
{
    const QString program = QStringLiteral("Parlowen: ");
    switch (status.state) {
    case ScheduleStatus::State::Stopped:
        return program + QStringLiteral("stopped");
    case ScheduleStatus::State::Running:
        return program + QStringLiteral("running");
    case ScheduleStatus::State::Paused:
        // A reason together with an end, as CurrentStatus() sets for working hours, reads
        // "<reason> — resumes <moment>".
        if (!status.reason.isEmpty() && status.until.isValid())
            return program + status.reason + QStringLiteral(" \u2014 resumes ")
                   + moment(status.until, now);
        if (!status.reason.isEmpty())
            return program + QStringLiteral("paused (%1)").arg(status.reason);
        if (status.until.isValid())
            return program + QStringLiteral("paused until ") + moment(status.until, now);
        return program + QStringLiteral("paused");
    case ScheduleStatus::State::Holding:
        return program + QStringLiteral("holding (%1)").arg(status.reason)
               + waitingText(status.waiting);
    }
    // Reached only by a state value outside the enum.
    return program;
}

QString StatusText(const ScheduleStatus &status, const QDateTime &now)
{
    QString text = StatusHeadline(status, now);
    if (!status.next)
        return text;
    // While the count-down counts, the moment it reaches the event: a text
    // that stays true from one second to the next, so that it is not sent
    // to the tray anew every second. Standing still, its "Start in".
    const bool counting = status.state == ScheduleStatus::State::Running
                          || status.state == ScheduleStatus::State::Holding;
    // The moment is now plus the seconds left in "Start in": at 14:25:00, a Start in of "00:05:00"
    // reads "at 14:30".
    if (counting)
        return text + QStringLiteral("\nNext: %1 at %2")
                          .arg(status.next->name,
                               moment(now.addSecs(SecondsLeft(ParseTimeText(status.next->startIn))), now));
    return text + QStringLiteral("\nNext: %1, Start in %2").arg(status.next->name, status.next->startIn);
}

ScheduleStatus CurrentStatus(const CountDownController &countDown, const SchedulePause &pause,
                             const EventTable &table)
{
    ScheduleStatus status;
    status.state = countDown.isRunning() ? ScheduleStatus::State::Running
                                         : ScheduleStatus::State::Stopped;
    // A user pause overrides both Running and Stopped, keeping its own end.
    if (pause.isPaused()) {
        status.state = ScheduleStatus::State::Paused;
        status.until = pause.until();
    }
    // The working-hours check runs only while still Running, so it never replaces the end of a
    // user pause.
    if (status.state == ScheduleStatus::State::Running) {
        if (const auto until = countDown.outsideWorkingHoursUntil(countDown.now())) {
            status.state = ScheduleStatus::State::Paused;
            status.reason = QStringLiteral("outside working hours");
            status.until = *until;
        }
    }
    countDown.describeHolds(status);
    status.next = FindNextEvent(table);
    return status;
}
