/*
 * Reads the working-hours settings into a WorkingWeek and records each day whose text could not be
 * parsed. The week goes to a count-down only while the setting is enabled. ApplyKeptWorkingHours
 * does the read, the apply and the warning in one call.
 */
#include "app/keptworkinghours.h"

#include "schedule/countdowncontroller.h"

#include "platform/settings.h"

#include <QLocale>

KeptWorkingHours KeptWorkingHours::read()
{
    KeptWorkingHours kept;
    kept.enabled = Settings::workingHoursEnabled();
    const QStringList days = Settings::workingDays();
    QList<Qt::DayOfWeek> unreadable;
    kept.week = WorkingWeek::fromDayTexts(days, &unreadable);
    // The file's keys are the days' short English names.
    for (const Qt::DayOfWeek day : unreadable)
        kept.unreadable << QLocale::c().dayName(day, QLocale::ShortFormat) + u'=' + days.at(day - 1);
    return kept;
}

std::optional<WorkingWeek> KeptWorkingHours::inForce() const
{
    // When switched off, this gives nullopt, so the count-down runs without working hours rather
    // than by the stored week.
    return enabled ? std::optional<WorkingWeek>(week) : std::nullopt;
}

QString KeptWorkingHours::unreadableWarning() const
{
    if (unreadable.isEmpty())
        return {};
    return QStringLiteral("These working hours in %1 cannot be read, so those days are taken as days "
                          "off: %2. Each day takes up to two spans such as 09:00-12:30,13:30-17:30, "
                          "each ending after it begins on the same day.")
        .arg(Settings::filePath(), unreadable.join(QStringLiteral(", ")));
}

QString ApplyKeptWorkingHours(CountDownController &countDown)
{
    const KeptWorkingHours kept = KeptWorkingHours::read();
    // Applied even when some days cannot be read; those days count as days off in the week.
    countDown.setWorkingHours(kept.inForce());
    return kept.unreadableWarning();
}
