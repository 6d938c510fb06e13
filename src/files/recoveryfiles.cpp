/*
 * Names, writes and tracks recovery files in a recovered/ folder under the user data directory.
 * PathFor() builds a name stamped with a time, and Keep() saves the table there. Unannounced() and
 * MarkAnnounced() compare the folder's .sked file names with the list in the settings.
 */
#include "files/recoveryfiles.h"

#include "files/schedulepaths.h"
#include "platform/settings.h"
#include "platform/userdatadirectory.h"

#include <QDir>
#include <QFileInfo>

namespace RecoveryFiles {

namespace {
const QString Extension = QStringLiteral(".sked");

QStringList recoveredNames()
{
    return QDir(Folder()).entryList({QStringLiteral("*") + Extension}, QDir::Files, QDir::Name);
}

} // namespace

QString Folder()
{
    return UserDataDirectory() + QStringLiteral("recovered/");
}

QString PathFor(const QString &schedulePath, const QDateTime &when)
{
    QString name = QFileInfo(schedulePath).completeBaseName();
    // A path with no base name, such as an empty one, takes the unnamed schedule's base name.
    if (name.isEmpty())
        name = QFileInfo(SchedulePaths::UnnamedPath()).completeBaseName();
    // Made when first needed: most users never see it.
    QDir().mkpath(Folder());
    // For week.sked kept at time T, the stem is Folder() + "week-" + T in yyyyMMdd-hhmmss. When
    // that .sked exists, "-2" is tried, then "-3".
    const QString stem = Folder() + name + u'-' + when.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString path = stem + Extension;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + u'-' + QString::number(n) + Extension;
    return path;
}

ScheduleFile::SaveResult Keep(const EventTable &table, const QString &schedulePath,
                              const QDateTime &when, QString *path)
{
    const QString target = PathFor(schedulePath, when);
    const ScheduleFile::SaveResult result = ScheduleFile::Save(table, target);
    // `path` may be null; it is set only when the save succeeded.
    if (result.saved && path)
        *path = target;
    return result;
}

QStringList Unannounced()
{
    const QStringList announced = Settings::announcedRecoveries();
    QStringList paths;
    for (const QString &name : recoveredNames())
        if (!announced.contains(name))
            paths << Folder() + name;
    return paths;
}

bool MarkAnnounced(const QStringList &paths)
{
    // Names already announced are kept only while their file is still in the folder. New names are
    // added once each, and only when their file is present.
    const QStringList present = recoveredNames();
    QStringList announced;
    for (const QString &name : Settings::announcedRecoveries())
        if (present.contains(name))
            announced << name;
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        if (present.contains(name) && !announced.contains(name))
            announced << name;
    }
    return Settings::setAnnouncedRecoveries(announced);
}

} // namespace RecoveryFiles
