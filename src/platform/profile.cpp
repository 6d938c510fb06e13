#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString configDirectory()
{
    // GenericConfigLocation honours XDG_CONFIG_HOME and falls back to ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString keyPath(const QString &section, const QString &key)
{
    return section + u'/' + key;
}

// QSettings tells only that the file could not be written. Why, the system
// says when asked as QSettings asked it: can the folder be made, can the
// file be opened for writing? The file is left as it was.
QString writeFailureReason(const QString &path, QSettings::Status status)
{
    auto systemError = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) && ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        return systemError();
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    const bool existed = ::stat(name.constData(), &info) == 0;
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return systemError();
    ::close(fd);
    if (!existed)
        ::unlink(name.constData());
    return status == QSettings::FormatError ? QStringLiteral("Its contents are not settings")
                                            : QStringLiteral("It could not be written");
}
} // namespace

namespace Profile {

QString FilePath()
{
    return configDirectory() + QStringLiteral("/parlowen/KQ.ini");
}

QString ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    const QSettings settings(FilePath(), QSettings::IniFormat);
    return settings.value(keyPath(section, key), defaultValue).toString();
}

bool WriteString(const QString &section, const QString &key, const QString &value, QString *reason)
{
    QSettings settings(FilePath(), QSettings::IniFormat);
    settings.setValue(keyPath(section, key), value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (reason)
        *reason = writeFailureReason(FilePath(), settings.status());
    return false;
}

QString NotWrittenText(const QString &reason)
{
    return QStringLiteral("The settings file %1 could not be written: %2").arg(FilePath(), reason);
}

} // namespace Profile
