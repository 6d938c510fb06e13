/*
 * Tests SchedulePaths, which builds the paths the program reads and writes and keeps the last
 * opened schedule in the settings file. Before each test, init() points the program directory at a
 * fixed folder and deletes the settings file, so no earlier record of a last schedule is left. The
 * cases check four things: how unnamed schedules are recognised, where the defaults live, how the
 * last schedule round-trips through the ini file, and how PrepareUserData copies shipped files
 * into the user folder without overwriting the user's own.
 */
#include "files/schedulepaths.h"
#include "platform/settings.h"
#include "platform/programdirectory.h"
#include "platform/userdatadirectory.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TestSchedulePaths : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The fixed folder makes the "/prog/" entry that WaveDirectories returns predictable,
        // trailing slash included.
        SetProgramDirectoryForTesting(QStringLiteral("/prog"));
        // Without this, a record written by an earlier test would make ReadLast return that path
        // instead of the default.
        QFile::remove(Settings::filePath());
    }

    void unnamedIsByFileNameOnly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("New's path") << SchedulePaths::UnnamedPath() << true;
        QTest::newRow("another folder") << "/home/me/NoName.sked" << true;
        // Only the exact file name counts: a different case or a longer name is named, while the
        // folder it sits in does not matter.
        QTest::newRow("other case") << "/prog/noname.sked" << false;
        QTest::newRow("longer name") << "/prog/MyNoName.sked" << false;
        QTest::newRow("named") << "/prog/tea.sked" << false;
    }

    void unnamedIsByFileNameOnly()
    {
        QFETCH(QString, path);
        QFETCH(bool, unnamed);
        QCOMPARE(SchedulePaths::IsUnnamed(path), unnamed);
    }

    void lastScheduleIsKeptInTheSettings()
    {
        // What the program writes lives in the per-user folder, never
        // beside the program, which is read-only once installed.
        QCOMPARE(SchedulePaths::UnnamedPath(), UserDataDirectory() + "NoName.sked");
        // No record exists yet, so ReadLast falls back to default.sked in the user folder.
        QCOMPARE(SchedulePaths::ReadLast(), UserDataDirectory() + "default.sked");
        QCOMPARE(SchedulePaths::DefaultWavePath(), UserDataDirectory() + "Default.wav");
        // The list comparison depends on order, so the user folder must come before the program
        // folder.
        QCOMPARE(SchedulePaths::WaveDirectories(),
                 (QStringList{UserDataDirectory(), QStringLiteral("/prog/")}));

        QVERIFY(SchedulePaths::WriteLast(QStringLiteral("/home/me/tea time.sked")));
        QCOMPARE(SchedulePaths::ReadLast(), QStringLiteral("/home/me/tea time.sked"));
        // Reading through Settings directly shows that WriteLast stored the value in the settings,
        // not only somewhere SchedulePaths keeps it.
        QCOMPARE(Settings::lastSchedule({}), QStringLiteral("/home/me/tea time.sked"));
        QFile ini(Settings::filePath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        // The raw file must hold a FILE group with a LAST key; on failure the file's text is
        // printed.
        QVERIFY2(text.contains("[FILE]\n") && text.contains("\nLAST="), text.constData());

        // An empty record means "no schedule", not "the default".
        QVERIFY(SchedulePaths::WriteLast(QString()));
        QCOMPARE(SchedulePaths::ReadLast(), QString());
    }

    void firstStartReadiesTheUserFolder()
    {
        // A shipped program directory: the sample schedule and its sounds.
        QTemporaryDir program;
        QVERIFY(program.isValid());
        // QFile does not create folders, so samples must exist before samples/tea.wav is written.
        QVERIFY(QDir(program.path()).mkpath("samples"));
        const QByteArray sample = "KQ10000\tTea\t0\tsamples/tea.wav\t00:00:05\t01:00:00\t1*\t00:00:01\r\n";
        const std::pair<QString, QByteArray> shipped[] = {
            {"default.sked", sample}, {"samples/tea.wav", "RIFF tea"}};
        for (const auto &[name, bytes] : shipped) {
            QFile file(program.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        SetProgramDirectoryForTesting(program.path());
        // Removing the user folder makes PrepareUserData behave as on a first start.
        QDir(UserDataDirectory()).removeRecursively();

        // The test expects an empty string back when preparation succeeds.
        QCOMPARE(SchedulePaths::PrepareUserData(), QString());
        for (const auto &[name, bytes] : shipped) {
            QFile copy(UserDataDirectory() + name);
            QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(name));
            QCOMPARE(copy.readAll(), bytes);
            // Each copy must be writable by its owner, so the user can later save over it.
            QVERIFY(copy.permissions() & QFile::WriteOwner);
        }

        // The user's own files are never replaced by a later start.
        const QByteArray mine = "KQ10000\tMine\t0\tx.wav\t00:00:01\t00:00:02\t1*\t00:00:01\r\n";
        {
            QFile file(SchedulePaths::DefaultPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(mine);
        }
        // A second preparation must leave the file the user wrote untouched.
        QCOMPARE(SchedulePaths::PrepareUserData(), QString());
        QFile file(SchedulePaths::DefaultPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), mine);
    }
};

PARLOWEN_TEST_MAIN(TestSchedulePaths)
#include "tst_schedulepaths.moc"
