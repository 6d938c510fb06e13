// The entry that starts the program at login: where it goes, what it says,
// and that the desktop's own validator takes it, odd program paths too.

#include "desktop/autostart.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Runs desktop-file-validate on `path`; empty when it is content or not
// installed, else its complaint.
QString Validate(const QString &path)
{
    // Without the validator the check is skipped and passes, so these tests prove validity only
    // where the tool is installed.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        qInfo("desktop-file-validate is not installed: %s not validated", qPrintable(path));
        return {};
    }
    QProcess process;
    // Merged channels put stdout and stderr in one stream, so readAll sees every message,
    // whichever stream carried it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {path});
    // The 10-second limit keeps a hung validator from stalling the test. The non-empty string then
    // fails the caller's check.
    if (!process.waitForFinished(10000))
        return QStringLiteral("desktop-file-validate did not finish");
    const QString output = QString::fromUtf8(process.readAll());
    // Hints are advice; errors and warnings are faults.
    if (process.exitCode() != 0 || output.contains(QLatin1String("error:"))
        || output.contains(QLatin1String("warning:")))
        return output.isEmpty() ? QStringLiteral("exit code %1").arg(process.exitCode()) : output;
    return {};
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which then fails the content checks below.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts with no entry at EntryPath, so IsEnabled begins false and a failed test
    // leaves nothing for the next one.
    void init() { QFile::remove(Autostart::EntryPath()); }

    void quotesExecArguments_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain path") << "/usr/bin/parlowen" << "/usr/bin/parlowen";
        QTest::newRow("bare name") << "parlowen" << "parlowen";
        QTest::newRow("space") << "/opt/my apps/parlowen" << "\"/opt/my apps/parlowen\"";
        // The expected value holds two backslashes before the dollar (four in the literal). One
        // escapes the dollar inside quotes, and doubling it escapes that backslash in the key's
        // string value.
        QTest::newRow("dollar") << "/opt/a$b/parlowen" << "\"/opt/a\\\\$b/parlowen\"";
        // By the same two levels of escaping, one backslash in the path becomes four in the entry,
        // eight in the literal.
        QTest::newRow("backslash") << "/opt/a\\b" << "\"/opt/a\\\\\\\\b\"";
        // A double quote gets the same doubled backslash as a dollar.
        QTest::newRow("double quote") << "/opt/a\"b" << "\"/opt/a\\\\\"b\"";
        // A single quote is not escaped, yet it is enough to make the argument quoted.
        QTest::newRow("single quote") << "/opt/it's" << "\"/opt/it's\"";
        // Percent is doubled, since a lone % in Exec begins a field code. The path needs no quotes
        // for it.
        QTest::newRow("percent") << "/opt/100%/parlowen" << "/opt/100%%/parlowen";
        // A tilde alone forces quotes, with no space in the path.
        QTest::newRow("tilde") << "~/parlowen" << "\"~/parlowen\"";
        // Non-ASCII letters need neither quotes nor escapes.
        QTest::newRow("non-ASCII") << "/opt/Prüfung/parlowen" << "/opt/Prüfung/parlowen";
    }

    void quotesExecArguments()
    {
        QFETCH(QString, argument);
        QFETCH(QString, quoted);
        QCOMPARE(Autostart::QuoteExecArgument(argument), quoted);
    }

    void entriesForOddPathsAreValid_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("bare name") << "parlowen";
        QTest::newRow("spaces and quotes") << "/home/u/My \"best\" apps/parlowen";
        QTest::newRow("shell characters") << "/home/u/a$b;c&d|e*f?g(h)`i`/parlowen";
        QTest::newRow("backslash and percent") << "/home/u/a\\b%c/parlowen";
    }

    void entriesForOddPathsAreValid()
    {
        QFETCH(QString, program);
        QTemporaryDir dir;
        // The entry is written in a fresh temporary folder, so EntryPath is untouched by this
        // test.
        const QString path = dir.filePath(QStringLiteral("parlowen.desktop"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Autostart::EntryText(program));
        file.close();
        const QString complaint = Validate(path);
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    void writesAndRemovesTheEntry()
    {
        const QString path = Autostart::EntryPath();
        QCOMPARE(path, qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/parlowen.desktop");
        QVERIFY(!Autostart::IsEnabled());

        // SetEnabled returns an empty string on success, otherwise a message.
        QCOMPARE(Autostart::SetEnabled(true), QString());
        QVERIFY(Autostart::IsEnabled());
        const QByteArray text = ReadAll(path);
        // This test's own program, found by its full path.
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        // The newline before Exec and the one after --start tie the match to a whole line of the
        // entry.
        QVERIFY2(text.contains("\nExec=" + Autostart::QuoteExecArgument(program).toUtf8()
                               + " --start\n"),
                 text.constData());
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        const QString complaint = Validate(path);
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));

        QCOMPARE(Autostart::SetEnabled(false), QString());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!Autostart::IsEnabled());
        // Removing what is not there is no fault.
        QCOMPARE(Autostart::SetEnabled(false), QString());
    }

    void anEntrySwitchedOffByTheDesktopDoesNotCount_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("as written") << QByteArray() << true;
        QTest::newRow("hidden") << QByteArray("Hidden=true\n") << false;
        QTest::newRow("switched off in GNOME") << QByteArray("X-GNOME-Autostart-enabled=false\n")
                                               << false;
        // Hidden=true under another group heading does not count; only the desktop entry group is
        // read.
        QTest::newRow("hidden in another group")
            << QByteArray("[Desktop Action x]\nHidden=true\n") << true;
    }

    void anEntrySwitchedOffByTheDesktopDoesNotCount()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, enabled);
        // init removes only the file, so the autostart folder may be missing and is made here.
        QVERIFY(QDir().mkpath(QFileInfo(Autostart::EntryPath()).path()));
        QFile file(Autostart::EntryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text = Autostart::EntryText(QStringLiteral("parlowen"));
        // EntryText writes this key as true. Removing it lets the extra line set it without the
        // key appearing twice.
        text.replace("X-GNOME-Autostart-enabled=true\n", "");
        file.write(text + extra);
        file.close();
        QCOMPARE(Autostart::IsEnabled(), enabled);
    }

    void theProgramIsStartedByNameWhenThePathFindsIt()
    {
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        const QByteArray oldPath = qgetenv("PATH");
        QTemporaryDir bin;
        qputenv("PATH", "/nonexistent");
        // A PATH that finds nothing gives the full canonical path.
        QCOMPARE(Autostart::ProgramCommand(), self);

        // Installed, the search path finds a link to this very program.
        QVERIFY(QFile::link(self, bin.filePath(QFileInfo(self).fileName())));
        qputenv("PATH", bin.path().toLocal8Bit());
        QCOMPARE(Autostart::ProgramCommand(), QFileInfo(self).fileName());

        // A program of the same name that is another one does not do.
        QTemporaryDir other;
        QFile impostor(other.filePath(QFileInfo(self).fileName()));
        QVERIFY(impostor.open(QIODevice::WriteOnly));
        impostor.write("#!/bin/sh\n");
        impostor.close();
        // Made executable so that the PATH lookup finds it; it still must be refused because it is
        // another file.
        impostor.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", other.path().toLocal8Bit());
        QCOMPARE(Autostart::ProgramCommand(), self);
        qputenv("PATH", oldPath);
    }

    void aFolderThatCannotBeWrittenIsReported()
    {
        const QString autostartDir = QFileInfo(Autostart::EntryPath()).path();
        // Clears any folder left from before, so the blocking file can take its path.
        QDir(autostartDir).removeRecursively();
        // A file where the folder should be.
        QFile blocker(autostartDir);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The folder's path is a regular file, so the folder cannot be made and the entry cannot
        // be written.
        const QString problem = Autostart::SetEnabled(true);
        // Removed before the checks, so a failing check does not leave it for later tests.
        QFile::remove(autostartDir);
        QVERIFY2(problem.startsWith(
                     "The entry that starts Parlowen at login could not be written to "
                     + Autostart::EntryPath()),
                 qPrintable(problem));
        // A failed write leaves no entry, so login start is not reported as on.
        QVERIFY(!Autostart::IsEnabled());
    }
};

PARLOWEN_TEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
