/*
 * Turns the pause lengths offered in menus into text and end times, and reads a pause length typed
 * as hours, minutes and seconds into a count of seconds.
 */
#include "schedule/pauseplan.h"

#include <QRegularExpression>

QList<PauseChoice> PauseChoices()
{
    return {PauseChoice::Minutes15, PauseChoice::Minutes30, PauseChoice::Hour1, PauseChoice::Hours2,
            PauseChoice::UntilTomorrowMorning};
}

QString PauseChoiceText(PauseChoice choice)
{
    switch (choice) {
    case PauseChoice::Minutes15:
        return QStringLiteral("15 minutes");
    case PauseChoice::Minutes30:
        return QStringLiteral("30 minutes");
    case PauseChoice::Hour1:
        return QStringLiteral("1 hour");
    case PauseChoice::Hours2:
        return QStringLiteral("2 hours");
    case PauseChoice::UntilTomorrowMorning:
        return QStringLiteral("until tomorrow 08:00");
    }
    // Reached only for a value outside the enum, which reads as no text; PauseEnd likewise ends
    // such a pause at once.
    return {};
}

QDateTime PauseEnd(PauseChoice choice, const QDateTime &now)
{
    switch (choice) {
    case PauseChoice::Minutes15:
        return now.addSecs(15 * 60);
    case PauseChoice::Minutes30:
        return now.addSecs(30 * 60);
    case PauseChoice::Hour1:
        return now.addSecs(60 * 60);
    case PauseChoice::Hours2:
        return now.addSecs(2 * 60 * 60);
    case PauseChoice::UntilTomorrowMorning:
        // A time of day on the calendar, so a change of summer time
        // overnight does not move it.
    {
        QDateTime morning = now;
        // Setting the date and then the time keeps now's time zone; a pause chosen at 23:30 on
        // Monday ends at 08:00 on Tuesday.
        morning.setDate(now.date().addDays(1));
        morning.setTime(QTime(8, 0));
        return morning;
    }
    }
    return now;
}

std::optional<qint64> ParsePauseLength(QStringView text)
{
    // At most ten digits a part: no sum of them can overflow.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(\\d{1,10})h)?(?:(\\d{1,10})m)?(?:(\\d{1,10})s)?$"));
    const QRegularExpressionMatch match = pattern.match(text.toString());
    // Every part is optional, so empty text matches the pattern and has to be refused by name.
    if (text.isEmpty() || !match.hasMatch())
        return std::nullopt;
    // An absent part reads as 0: "1h30m" gives 3600 + 1800 + 0 = 5400.
    const qint64 seconds = match.capturedView(1).toLongLong() * 3600
                           + match.capturedView(2).toLongLong() * 60
                           + match.capturedView(3).toLongLong();
    // "0h0m" adds up to zero and is refused, as is "9999999999s", which is past 4294967295.
    if (seconds <= 0 || seconds > MaximumPauseSeconds)
        return std::nullopt;
    return seconds;
}
