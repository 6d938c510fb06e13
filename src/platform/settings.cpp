/*
 * Reads and writes single keys of KQ.ini through a QSettings made afresh for each call, so every
 * read sees the file as it is on disk. Writes gather their keys into one sync. When the sync
 * fails, writeFailureReason repeats the system calls the write needed to find the system's reason,
 * and leaves the file as it was. Texts are stored as given. Numbers and flags are stored as
 * decimal text and parsed back, falling to defaults on anything unreadable.
 */
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every key of KQ.ini, as "section/key".
namespace Key {
const QString LastSchedule = QStringLiteral("FILE/LAST");
const QString LastWaveFile = QStringLiteral("Last/FileName");
const QString SpeechVoice = QStringLiteral("Speech/Voice");
const QString SpeechRate = QStringLiteral("Speech/Rate");
const QString Notify = QStringLiteral("Desktop/Notify");
const QString AnnouncedRecoveries = QStringLiteral("Recovered/Announced");
const QString WorkingHoursEnabled = QStringLiteral("WorkingHours/Enabled");
// Monday first; index i here is index i of the list that workingDays returns and that
// setWorkingHours takes.
const QStringList WorkingDays{
    QStringLiteral("WorkingHours/Mon"), QStringLiteral("WorkingHours/Tue"), QStringLiteral("WorkingHours/Wed"),
    QStringLiteral("WorkingHours/Thu"), QStringLiteral("WorkingHours/Fri"), QStringLiteral("WorkingHours/Sat"),
    QStringLiteral("WorkingHours/Sun")};

const QString HoldMicrophone = QStringLiteral("Holds/Microphone");
const QString HoldDoNotDisturb = QStringLiteral("Holds/DoNotDisturb");
const QString HoldFullScreen = QStringLiteral("Holds/FullScreen");
const QString HoldLocked = QStringLiteral("Holds/Locked");
const QString RestartAfterAwayMinutes = QStringLiteral("Holds/RestartAfterAwayMinutes");

// Locked is the last case and also the fallback, so a value outside the enum's four names gets
// Locked's key.
const QString &hold(Settings::Hold hold)
{
    switch (hold) {
    case Settings::Hold::Microphone:
        return HoldMicrophone;
    case Settings::Hold::DoNotDisturb:
        return HoldDoNotDisturb;
    case Settings::Hold::FullScreen:
        return HoldFullScreen;
    case Settings::Hold::Locked:
        break;
    }
    return HoldLocked;
}

const QString SnoozeMinutes = QStringLiteral("Desktop/SnoozeMinutes");
const QString PausedUntil = QStringLiteral("Desktop/PausedUntil");
} // namespace Key

// Recovery file names never hold '/': it parts them in the file.
constexpr QChar NameSeparator = u'/';

// The key is "section/key". The fallback comes back only when the key is missing, not when its
// value is empty.
QString read(const QString &key, const QString &fallback = {})
{
    const QSettings settings(Settings::filePath(), QSettings::IniFormat);
    return settings.value(key, fallback).toString();
}

// QSettings tells only that the file could not be written. Why, the system
// says when asked as QSettings asked it: can the folder be made, can the
// file be opened for writing? The file is left as it was.
QString writeFailureReason(const QString &path, QSettings::Status status)
{
    // errno is read when the lambda is called, so it must be called straight after the failing
    // system call.
    auto systemError = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    const QString folder = QFileInfo(path).absolutePath();
    // mkdir is tried only when mkpath failed, so errno comes from that call, for example when a
    // parent folder is missing or not writable.
    if (!QDir().mkpath(folder) && ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        return systemError();
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    // Noting whether the file existed lets the probe remove a file it created itself.
    const bool existed = ::stat(name.constData(), &info) == 0;
    // O_APPEND without O_TRUNC, so a successful open changes nothing in an existing file.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return systemError();
    ::close(fd);
    if (!existed)
        ::unlink(name.constData());
    // Both probes succeeded, so the only thing left to go by is QSettings' own status.
    return status == QSettings::FormatError ? QStringLiteral("Its contents are not settings")
                                            : QStringLiteral("It could not be written");
}

// Texts are stored as they are, numbers and flags as decimal text: the file
// stays what it always was for the keys it always had.
bool write(const QList<std::pair<QString, QString>> &values, QString *reason)
{
    // All pairs go through one QSettings and one sync, so a failure is reported once for the whole
    // set, for example both voice and rate.
    QSettings settings(Settings::filePath(), QSettings::IniFormat);
    for (const auto &[key, value] : values)
        settings.setValue(key, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (reason)
        *reason = writeFailureReason(Settings::filePath(), settings.status());
    return false;
}

} // namespace

QString Settings::filePath()
{
    // GenericConfigLocation honours XDG_CONFIG_HOME and falls back to ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/parlowen/KQ.ini");
}

QString Settings::notWrittenText(const QString &reason)
{
    return QStringLiteral("The settings file %1 could not be written: %2").arg(filePath(), reason);
}

QString Settings::lastSchedule(const QString &fallback)
{
    return read(Key::LastSchedule, fallback);
}

bool Settings::setLastSchedule(const QString &path, QString *reason)
{
    return write({{Key::LastSchedule, path}}, reason);
}

QString Settings::lastWaveFile(const QString &fallback)
{
    return read(Key::LastWaveFile, fallback);
}

bool Settings::setLastWaveFile(const QString &path, QString *reason)
{
    return write({{Key::LastWaveFile, path}}, reason);
}

QString Settings::speechVoice()
{
    return read(Key::SpeechVoice);
}

// An empty text, as for a key never written, fails toInt, so the rate is nothing until setSpeech
// runs.
std::optional<int> Settings::speechRate()
{
    bool ok = false;
    const int rate = read(Key::SpeechRate).toInt(&ok);
    return ok ? std::optional<int>(rate) : std::nullopt;
}

bool Settings::setSpeech(const QString &voice, int rate, QString *reason)
{
    return write({{Key::SpeechVoice, voice}, {Key::SpeechRate, QString::number(rate)}}, reason);
}

bool Settings::notify()
{
    // Any text but exactly "0" counts as on, including a missing key.
    return read(Key::Notify, QStringLiteral("1")) != QLatin1String("0");
}

bool Settings::setNotify(bool on, QString *reason)
{
    return write({{Key::Notify, on ? QStringLiteral("1") : QStringLiteral("0")}}, reason);
}

bool Settings::workingHoursEnabled()
{
    const QString enabled = read(Key::WorkingHoursEnabled).trimmed();
    // Trimmed and without regard to case: " TRUE " and "1" switch working hours on, while "yes" or
    // "on" leave them off.
    return enabled.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || enabled == u"1";
}

QStringList Settings::workingDays()
{
    // A day written by hand with its commas unquoted reads as a list.
    const QSettings settings(filePath(), QSettings::IniFormat);
    QStringList days;
    // For example, Mon=9:00-12:00,13:00-17:00 without quotes reads as two items, and the join
    // rebuilds the original text.
    for (const QString &key : Key::WorkingDays)
        days << settings.value(key).toStringList().join(u',');
    return days;
}

bool Settings::setWorkingHours(bool enabled, const QStringList &days, QString *reason)
{
    QList<std::pair<QString, QString>> values{
        {Key::WorkingHoursEnabled, enabled ? QStringLiteral("true") : QStringLiteral("false")}};
    // QStringList::value gives an empty text past the end, so a list shorter than seven writes the
    // missing days as empty, that is, days off.
    for (int day = 0; day < Key::WorkingDays.size(); ++day)
        values.append({Key::WorkingDays.at(day), days.value(day)});
    return write(values, reason);
}

bool Settings::holdEnabled(Hold hold)
{
    // As with notify, only "0" switches a hold off; a missing key leaves it on.
    return read(Key::hold(hold), QStringLiteral("1")) != QLatin1String("0");
}

bool Settings::setHoldEnabled(Hold hold, bool on, QString *reason)
{
    return write({{Key::hold(hold), on ? QStringLiteral("1") : QStringLiteral("0")}}, reason);
}

int Settings::restartAfterAwayMinutes()
{
    // Anything but a count of minutes leaves the count-downs alone.
    bool ok = false;
    const int minutes = read(Key::RestartAfterAwayMinutes).toInt(&ok);
    // "-5", "0", "abc" and an empty text all read as 0; "30" reads as 30.
    return ok && minutes > 0 ? minutes : 0;
}

bool Settings::setRestartAfterAwayMinutes(int minutes, QString *reason)
{
    // A negative count is stored as 0.
    return write({{Key::RestartAfterAwayMinutes, QString::number(std::max(0, minutes))}}, reason);
}

QStringList Settings::announcedRecoveries()
{
    // SkipEmptyParts makes an empty value an empty list rather than a list holding one empty name.
    return read(Key::AnnouncedRecoveries).split(NameSeparator, Qt::SkipEmptyParts);
}

bool Settings::setAnnouncedRecoveries(const QStringList &names, QString *reason)
{
    return write({{Key::AnnouncedRecoveries, names.join(NameSeparator)}}, reason);
}

int Settings::snoozeMinutes()
{
    bool ok = false;
    const int minutes = read(Key::SnoozeMinutes).toInt(&ok);
    // Outside 1 to 1440 the default applies: "0" and "1441" give 5, "1440" gives 1440.
    return ok && minutes >= MinimumSnoozeMinutes && minutes <= MaximumSnoozeMinutes
               ? minutes
               : DefaultSnoozeMinutes;
}

bool Settings::setSnoozeMinutes(int minutes, QString *reason)
{
    // The count is written as given; one outside the range reads back as the default.
    return write({{Key::SnoozeMinutes, QString::number(minutes)}}, reason);
}

QDateTime Settings::pausedUntil()
{
    // An empty or unreadable text gives an invalid QDateTime, which means no pause.
    return QDateTime::fromString(read(Key::PausedUntil), Qt::ISODate);
}

// An invalid time is written as an empty text, which pausedUntil reads back as invalid.
bool Settings::setPausedUntil(const QDateTime &until, QString *reason)
{
    // In UTC, so that a change of time zone or of summer time between two
    // runs does not move the pause's end.
    return write({{Key::PausedUntil, until.isValid() ? until.toUTC().toString(Qt::ISODateWithMs) : QString()}},
                 reason);
}
