/*
 * Builds the per-user paths by appending file names to UserDataDirectory(), which therefore ends
 * with its separator, and readies that folder from the program directory's samples.
 * PrepareUserData gathers every failed copy into one text for the user rather than stopping at the
 * first.
 */
#include "files/schedulepaths.h"

#include "files/schedulefile.h"
#include "platform/settings.h"
#include "platform/programdirectory.h"
#include "platform/userdatadirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SchedulePaths {

namespace {
const QString UnnamedFileName = QStringLiteral("NoName.sked");
const QString SamplesFolder = QStringLiteral("samples/");

// Copies a shipped file for the user; the copy is the user's to change even
// when the shipped one is read-only.
bool copyForUser(const QString &from, const QString &to, QStringList &problems)
{
    // QFile::copy does not overwrite an existing target, so callers check for one first; the
    // permissions then become owner read-write and read-only for others, whatever the shipped file
    // had.
    if (QFile::copy(from, to)
        && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                         | QFile::ReadOther))
        return true;
    problems << QStringLiteral("%1 could not be copied to %2.").arg(from, to);
    return false;
}
} // namespace

QString UnnamedPath()
{
    return UserDataDirectory() + UnnamedFileName;
}

bool IsUnnamed(const QString &path)
{
    // Takes the text after the last '/', so "/home/u/NoName.sked" matches but "noname.sked" does
    // not.
    return path.section(u'/', -1) == UnnamedFileName;
}

QString DefaultPath()
{
    return UserDataDirectory() + QStringLiteral("default.sked");
}

QString DefaultWavePath()
{
    return UserDataDirectory() + QStringLiteral("Default.wav");
}

QStringList WaveDirectories()
{
    return {UserDataDirectory(), ProgramDirectory()};
}

QString PrepareUserData()
{
    const QString home = UserDataDirectory();
    QStringList problems;
    const QString sample = ProgramDirectory() + QStringLiteral("default.sked");
    if (!QFileInfo::exists(DefaultPath()) && QFileInfo::exists(sample)) {
        // The sounds first and the schedule last: a start that stops half
        // way tries again next time.
        const QDir shipped(ProgramDirectory() + SamplesFolder);
        bool soundsCopied = QDir().mkpath(home + SamplesFolder);
        // Every sound is tried even after a failure, because copyForUser is evaluated before
        // soundsCopied; a failed mkpath likewise leaves soundsCopied false while the copies are
        // still attempted.
        for (const QString &name : shipped.entryList({QStringLiteral("*.wav")}, QDir::Files)) {
            const QString target = home + SamplesFolder + name;
            if (!QFileInfo::exists(target))
                soundsCopied = copyForUser(shipped.filePath(name), target, problems) && soundsCopied;
        }
        // Without every sound in place the schedule is not copied, so DefaultPath() stays missing
        // and the next start runs this again.
        if (soundsCopied)
            copyForUser(sample, DefaultPath(), problems);
    }
    return problems.join(u'\n');
}

QString ReadLast()
{
    return Settings::lastSchedule(DefaultPath());
}

bool WriteLast(const QString &path, QString *reason)
{
    return Settings::setLastSchedule(path, reason);
}

QString WindowTitle(const QString &path)
{
    return QStringLiteral("Quenta Parlowen (") + path + u')';
}

bool IsMisdecodedName(const QString &path)
{
    // Both conditions must hold: a name with the replacement character that does exist is an
    // ordinary file.
    return path.contains(QChar::ReplacementCharacter) && ScheduleFile::IsMissing(path);
}

} // namespace SchedulePaths
