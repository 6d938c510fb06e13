/*
 * Converts between the "HH:MM:SS" and decimal texts of cells and numbers. Every parse rests on
 * LeadingNumber(). Formatting takes a fast path that writes two digits each without printf, and
 * falls back to asprintf for values that do not fit it. FormatTimeTextInto() rewrites a text only
 * when it changes.
 */
#include "schedule/timetext.h"

#include <algorithm>
#include <array>
#include <optional>

#include <limits>

int LeadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Skips the same six blank characters that C's isspace() accepts.
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'
                     || text[i] == u'\v' || text[i] == u'\f'))
        ++i;

    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    constexpr long long limit = std::numeric_limits<int>::max();
    long long value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Saturating at limit + 1 keeps any run of digits within long long. It also lets
        // "-2147483648" reach the int minimum, while "99999999999" gives the int maximum.
        if (value > limit + 1)
            value = limit + 1; // keep going over the digits, but saturated
    }
    if (negative)
        return value > limit ? std::numeric_limits<int>::min() : int(-value);
    return value > limit ? int(limit) : int(value);
}

TimeParts ParseTimeText(QStringView text)
{
    TimeParts t;
    // "01:02:03" gives 1, 2, 3 and "5" gives 5, 0, 5. "123:04:05" gives 12, 3, 5, because each
    // field is read by position.
    t.hours = LeadingNumber(text.left(2));
    t.minutes = text.size() > 3 ? LeadingNumber(text.mid(3, 2)) : 0;
    t.seconds = LeadingNumber(text.right(2));
    return t;
}

bool IsReadableTimeText(QStringView text)
{
    if (text.size() != 8 || text[2] != u':' || text[5] != u':')
        return false;
    for (qsizetype i : {0, 1, 3, 4, 6, 7})
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    // Checking the first digit is enough: "00:59:59" passes, "00:60:00" fails.
    return text[3] < u'6' && text[6] < u'6';
}

namespace {

// The usual text of two digits each, put together without printf; none
// when a value needs more digits or a sign.
std::optional<std::array<QChar, 8>> TwoDigitTimeText(int hours, int minutes, int seconds)
{
    // Values such as 100 hours or -1 take the asprintf path, giving "100:00:00" or "-1:00:00".
    const auto twoDigits = [](int value) { return value >= 0 && value < 100; };
    if (!twoDigits(hours) || !twoDigits(minutes) || !twoDigits(seconds))
        return std::nullopt;
    const auto digit = [](int value) { return QChar(u'0' + value); };
    return std::array<QChar, 8>{digit(hours / 10),   digit(hours % 10),   u':',
                                digit(minutes / 10), digit(minutes % 10), u':',
                                digit(seconds / 10), digit(seconds % 10)};
}

} // namespace

QString FormatTimeText(int hours, int minutes, int seconds)
{
    // Runs for every row on every tick, all day.
    if (const auto text = TwoDigitTimeText(hours, minutes, seconds))
        return QString(text->data(), qsizetype(text->size()));
    return QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds);
}

bool FormatTimeTextInto(QString &text, const TimeParts &t)
{
    const auto chars = TwoDigitTimeText(t.hours, t.minutes, t.seconds);
    if (!chars) {
        QString formatted = FormatTimeText(t);
        if (formatted == text)
            return false;
        text = std::move(formatted);
        return true;
    }
    const QStringView wanted(chars->data(), qsizetype(chars->size()));
    // Returning before any write leaves an unchanged text and its storage alone.
    if (text == wanted)
        return false;
    // Unshared and long enough already, the text takes the new digits where
    // it stands: no allocation.
    text.resize(wanted.size());
    std::copy(wanted.begin(), wanted.end(), text.data());
    return true;
}

QString FormatMillisecondsText(quint32 milliseconds)
{
    const quint32 s = milliseconds / 1000;
    // For example, 90061000 ms is 90061 s, which gives "25:01:01".
    return FormatTimeText(int(s / 3600), int(s % 3600 / 60), int(s % 60));
}
