/*
 * Manages a desktop entry in the user's autostart folder that launches the program with --start at
 * login. SetEnabled either writes the entry that EntryText builds around ProgramCommand, or
 * removes the file. IsEnabled reads the file back and counts it as on unless its Hidden key is
 * "true" or its X-GNOME-Autostart-enabled key is "false". QuoteExecArgument fits the program's
 * path onto the Exec line in two passes: argument quoting, then the string escapes every value of
 * the entry gets. EntryValue is a small reader of the [Desktop Entry] group, enough for those two
 * keys.
 */
#include "desktop/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The desktop file id: the same as the program's own desktop entry.
const QString EntryName = QStringLiteral("parlowen.desktop");

// Characters that make an Exec= argument need quotes.
const QString Reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

// Reads `key` of the [Desktop Entry] group; empty when missing.
QString EntryValue(const QByteArray &text, const QByteArray &key)
{
    // A key counts only between a [Desktop Entry] header and the next group header. Keys before
    // any header or in other groups are skipped.
    bool inMainGroup = false;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        // equals > 0 skips lines without '=' and lines starting with it. The first matching line
        // wins, so "Hidden = true" gives "true" once both sides are trimmed.
        const qsizetype equals = line.indexOf('=');
        if (inMainGroup && equals > 0 && line.left(equals).trimmed() == key)
            return QString::fromUtf8(line.mid(equals + 1).trimmed());
    }
    return {};
}

} // namespace

namespace Autostart {

QString EntryPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/") + EntryName);
}

bool IsEnabled()
{
    QFile file(EntryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 KiB are read. An entry from EntryText is far shorter, and keys beyond that
    // point are not seen.
    const QByteArray text = file.read(64 * 1024);
    // An entry that cannot be opened counts as off. One that opens but has neither key counts as
    // on, since an empty value matches neither test.
    return EntryValue(text, "Hidden") != QLatin1String("true")
           && EntryValue(text, "X-GNOME-Autostart-enabled") != QLatin1String("false");
}

QString SetEnabled(bool enabled)
{
    const QString path = EntryPath();
    // Removing an entry that does not exist is no error. An empty result means success; a
    // non-empty one is the message to show.
    if (!enabled) {
        if (QFile::exists(path) && !QFile::remove(path))
            return QStringLiteral("The entry that starts Parlowen at login could not be removed "
                                  "from %1.")
                .arg(path);
        return {};
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any old entry whole. The folder is made first because it may not exist yet. The
    // first failing step stops the chain, and errorString gives its error.
    QSaveFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly)
        || file.write(EntryText(ProgramCommand())) < 0 || !file.commit())
        return QStringLiteral("The entry that starts Parlowen at login could not be written to "
                              "%1:\n%2")
            .arg(path, file.errorString());
    return {};
}

QString ProgramCommand()
{
    // canonicalFilePath resolves symbolic links, so a program started through a link is compared
    // as the file it points to.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString name = QFileInfo(self).fileName();
    const QString found = QStandardPaths::findExecutable(name);
    // The bare name is written only when a PATH lookup finds this very binary. For example,
    // /usr/bin/x found as x gives "x". A copy elsewhere, or another program of that name found
    // first, keeps the full path.
    if (!found.isEmpty() && QFileInfo(found).canonicalFilePath() == self)
        return name;
    return self;
}

QString QuoteExecArgument(const QString &argument)
{
    QString quoted;
    // An empty argument must be quoted, or it would vanish from the Exec line.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (Reserved.contains(c))
            needsQuotes = true;
        // Inside quotes these four take a backslash.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // A lone % would start a field code.
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    if (needsQuotes)
        quoted = u'"' + quoted + u'"';
    // The string escapes of a desktop entry apply to the whole value first.
    QString escaped;
    // Example: an argument a\b first becomes "a\\b" in quotes, then "a\\\\b" here. The entry's
    // string escapes are undone before the Exec line is split into arguments.
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\t': escaped += QStringLiteral("\\t"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

QByteArray EntryText(const QString &program)
{
    // The program goes in as one quoted argument, so a path with spaces stays one word. The
    // autostart key is written as true, which IsEnabled reads as on.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Parlowen\n"
                                        "Comment=Starts the schedule of spoken reminders\n"
                                        "Exec=%1 --start\n"
                                        "Icon=parlowen\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(QuoteExecArgument(program));
    return text.toUtf8();
}

} // namespace Autostart
