// Runs the real program as a user would: the offscreen platform, SDL's disk
// driver for a sound card, a configuration folder of its own whose KQ.ini
// names a small schedule. Its toolbar is clicked from outside through a
// small agent loaded into it, and what it played is read back from the
// samples the disk driver wrote. Then it is ended from outside, as the
// session's end, `kill` or Ctrl+C end it, with changes not saved.

#include "platform/commandids.h"
#include "sound/wavefile.h"
#include "agentrun.h"
#include "diskaudiocapture.h"
#include "testmain.h"
#include "testwaves.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <csignal>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One start of the program with the agent, on the given settings and data
// folders; ends it with the close box when still running at the end.
struct Start
{
    QProcess program;

    // `arguments` go to the program; with a `shell` command line, they go
    // to /bin/sh, which starts the program as "$0".
    Start(const QString &configHome, const QString &dataHome, const QStringList &arguments = {},
          const QString &shell = {})
    {
        QProcessEnvironment env = AgentEnvironment(QStringLiteral(USER_AGENT_LIBRARY));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A signal ignored by whatever started the test (nohup, a shell's
        // background job) would stay ignored in the program.
        program.setChildProcessModifier([] {
            struct sigaction byDefault = {};
            byDefault.sa_handler = SIG_DFL;
            for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT})
                ::sigaction(signalNumber, &byDefault, nullptr);
        });
        if (shell.isEmpty())
            program.start(QStringLiteral(PARLOWEN_PROGRAM), arguments);
        else
            program.start(QStringLiteral("/bin/sh"),
                          QStringList{QStringLiteral("-c"), shell, QStringLiteral(PARLOWEN_PROGRAM)}
                              + arguments);
    }

    ~Start()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    bool send(const QByteArray &command, const QByteArray &answer, QList<QByteArray> *boxes = nullptr)
    {
        program.write(command + '\n');
        return WaitForLine(program, answer, 10000, nullptr, boxes);
    }

    // Closes the window with its close box (nothing is unsaved) and waits
    // for the program's end.
    bool close()
    {
        return send("close", "done close") && program.waitForFinished(10000)
               && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    }
};

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void playsTheDueEventAndRemembersTheSchedule()
    {
        DiskAudioCapture audio;
        QVERIFY(audio.isValid());
        QTemporaryDir work;
        QVERIFY(work.isValid());

        // 0.3 s of sound, to be played twice.
        const WaveData wave = AudibleWave(22050, 1, 6615);
        const QString wavePath = work.filePath(QStringLiteral("chime.wav"));
        QVERIFY(WaveFile::Write(wavePath, wave));

        // Due after its second tick, then not again for an hour.
        const QString schedulePath = work.filePath(QStringLiteral("e2e.sked"));
        QFile schedule(schedulePath);
        QVERIFY(schedule.open(QIODevice::WriteOnly));
        schedule.write("KQ10000\tSpeak twice\t0\t" + wavePath.toUtf8()
                       + "\t00:00:01\t01:00:00\t2*\t00:00:01\r\n");
        schedule.close();

        const QString configHome = work.filePath(QStringLiteral("config"));
        {
            QSettings ini(configHome + QStringLiteral("/parlowen/KQ.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("FILE/LAST"), schedulePath);
        }

        QProcess program;
        QProcessEnvironment env = AgentEnvironment(QStringLiteral(USER_AGENT_LIBRARY));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(PARLOWEN_PROGRAM), {});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        QVERIFY2(WaitForLine(program, "ready", 20000), "the main window did not show");

        program.write(QByteArray("click ") + QByteArray::number(CommandId::ScheduleStart) + '\n');
        QVERIFY(WaitForLine(program, "done click", 5000));

        // Two ticks to count down, then two plays.
        const std::size_t expected = 2 * wave.samples.size();
        QTRY_VERIFY_WITH_TIMEOUT(audio.sounding().size() >= expected, 20000);
        QTest::qWait(500);
        const std::vector<float> heard = audio.sounding();
        QCOMPARE(heard.size(), expected);
        for (std::size_t i = 0; i < heard.size(); i += 997)
            QCOMPARE(heard[i], wave.samples[i % wave.samples.size()]);

        // Nothing was changed, so closing asks nothing, and the schedule is
        // remembered for the next start.
        {
            QSettings ini(configHome + QStringLiteral("/parlowen/KQ.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("FILE/LAST"), QString());
        }
        program.write("close\n");
        QVERIFY(WaitForLine(program, "done close", 5000));
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QSettings ini(configHome + QStringLiteral("/parlowen/KQ.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("FILE/LAST")).toString(), schedulePath);
    }

    void endedFromOutsideTheChangesAreKept_data()
    {
        QTest::addColumn<QList<int>>("signalsSent");
        QTest::addColumn<bool>("editorOpen");
        QTest::newRow("SIGTERM") << QList<int>{SIGTERM} << false;
        // Ctrl+C pressed, and the session's end on its heels.
        QTest::newRow("SIGINT, then SIGTERM on its heels") << QList<int>{SIGINT, SIGTERM} << false;
        // The event being edited is not in the schedule yet; the dialog
        // does not hold the end back.
        QTest::newRow("SIGHUP with the editor open") << QList<int>{SIGHUP} << true;
    }

    void endedFromOutsideTheChangesAreKept()
    {
        QFETCH(QList<int>, signalsSent);
        QFETCH(bool, editorOpen);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString configHome = work.filePath(QStringLiteral("config"));
        const QString dataHome = work.filePath(QStringLiteral("data"));
        const QString schedulePath = work.filePath(QStringLiteral("mine.sked"));
        const QByteArray saved = "KQ10000\tLater\t0\tchime.wav\t00:10:00\t01:00:00\t2*\t00:00:01\r\n";
        {
            QFile schedule(schedulePath);
            QVERIFY(schedule.open(QIODevice::WriteOnly));
            schedule.write(saved);
            QSettings ini(configHome + QStringLiteral("/parlowen/KQ.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("FILE/LAST"), schedulePath);
        }

        {
            Start run(configHome, dataHome);
            QList<QByteArray> boxes;
            QVERIFY2(WaitForLine(run.program, "ready", 20000, nullptr, &boxes), "no main window");
            // An event added with the editor as it comes, and not saved.
            const QByteArray add = "click " + QByteArray::number(CommandId::EventAdd);
            run.program.write(add + '\n');
            QVERIFY(WaitForLine(run.program, "dialog Add Event", 10000));
            QVERIFY(run.send("press buttonOk", "done " + add));
            // The schedule runs, as it does all day.
            QVERIFY(run.send("click " + QByteArray::number(CommandId::ScheduleStart), "done click"));
            if (editorOpen) {
                run.program.write(add + '\n');
                QVERIFY(WaitForLine(run.program, "dialog Add Event", 10000));
            }
            QTest::qWait(300);

            QElapsedTimer ending;
            ending.start();
            for (const int signalNumber : signalsSent)
                QCOMPARE(::kill(pid_t(run.program.processId()), signalNumber), 0);
            QVERIFY(run.program.waitForFinished(5000));
            const qint64 endedMs = ending.elapsed();
            qInfo("ended %lld ms after the signal", endedMs);
            QCOMPARE(run.program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(run.program.exitCode(), 0);
            QVERIFY2(endedMs < 1000, qPrintable(QStringLiteral("ended after %1 ms").arg(endedMs)));
            QCOMPARE(boxes, QList<QByteArray>());
        }

        // The user's file is as the user last saved it; the window reopens
        // it; the changes are in a file of their own.
        QCOMPARE(ReadAll(schedulePath), saved);
        {
            const QSettings ini(configHome + QStringLiteral("/parlowen/KQ.ini"), QSettings::IniFormat);
            QCOMPARE(ini.value(QStringLiteral("FILE/LAST")).toString(), schedulePath);
        }
        const QDir recovered(dataHome + QStringLiteral("/parlowen/recovered"));
        const QStringList kept = recovered.entryList({QStringLiteral("*.sked")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept.at(0).startsWith(QStringLiteral("mine-")), qPrintable(kept.at(0)));
        const QList<QByteArray> records = ReadAll(recovered.filePath(kept.at(0))).split('\n');
        QCOMPARE(records.size(), 3); // two events and the end after the last line
        QVERIFY2(records.at(0).startsWith("KQ10000\tLater\t0\t"), records.at(0).constData());
        QVERIFY2(records.at(1).startsWith("KQ10000\tNo_Name\t0\t"), records.at(1).constData());

        // The next start tells where they are, once.
        {
            Start next(configHome, dataHome);
            QByteArray told;
            QVERIFY2(WaitForLine(next.program, "box ", 20000, &told), "nothing told");
            QVERIFY2(told.contains(recovered.filePath(kept.at(0)).toUtf8()), told.constData());
            QVERIFY(next.send("answer Ok", "done answer"));
            QVERIFY(next.close());
        }
        {
            Start later(configHome, dataHome);
            QList<QByteArray> boxes;
            QVERIFY(WaitForLine(later.program, "ready", 20000, nullptr, &boxes));
            // A box still up would hold the end back.
            QVERIFY(later.close());
            QCOMPARE(boxes, QList<QByteArray>());
        }
    }

    // A named pipe with no writer, given as the schedule to open, does not
    // hold the program up: it says "This File is Invalid", and a
    // termination signal still ends it in order at once.
    void aNamedPipeDoesNotHoldTheProgramUp_data()
    {
        QTest::addColumn<bool>("onTheCommandLine");
        QTest::newRow("FILE") << true;
        QTest::newRow("LAST") << false;
    }

    void aNamedPipeDoesNotHoldTheProgramUp()
    {
        QFETCH(bool, onTheCommandLine);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString configHome = work.filePath(QStringLiteral("config"));
        const QString pipe = work.filePath(QStringLiteral("pipe.sked"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        if (!onTheCommandLine) {
            QSettings ini(configHome + QStringLiteral("/parlowen/KQ.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("FILE/LAST"), pipe);
        }

        Start run(configHome, work.filePath(QStringLiteral("data")),
                  onTheCommandLine ? QStringList{pipe} : QStringList());
        QByteArray box;
        QVERIFY2(WaitForLine(run.program, "box ", 20000, &box), "no box: the program waits");
        QCOMPARE(box, QByteArray("box Warning\tThis File is Invalid"));

        QElapsedTimer ending;
        ending.start();
        QCOMPARE(::kill(pid_t(run.program.processId()), SIGTERM), 0);
        QVERIFY(run.program.waitForFinished(5000));
        const qint64 endedMs = ending.elapsed();
        qInfo("ended %lld ms after the signal", endedMs);
        QCOMPARE(run.program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.program.exitCode(), 0);
        QVERIFY2(endedMs < 1000, qPrintable(QStringLiteral("ended after %1 ms").arg(endedMs)));
        QFileInfo left(pipe);
        QVERIFY(!left.isFile() && left.exists());
    }

    // A file name that is not valid UTF-8 makes no file and opens nothing:
    // the user is told, and the schedule in use stays.
    void aNameThatIsNotUtf8OpensNothing()
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString configHome = work.filePath(QStringLiteral("config"));
        const QString schedulePath = work.filePath(QStringLiteral("mine.sked"));
        {
            QFile schedule(schedulePath);
            QVERIFY(schedule.open(QIODevice::WriteOnly));
            schedule.write("KQ10000\tLater\t0\tchime.wav\t00:10:00\t01:00:00\t2*\t00:00:01\r\n");
            QSettings ini(configHome + QStringLiteral("/parlowen/KQ.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("FILE/LAST"), schedulePath);
        }
        // The real file of that name is there.
        const QByteArray name = QFile::encodeName(work.path()) + "/caf\xe9.sked";
        {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "KQ10000\tCafe\t", 13), 13);
            ::close(fd);
        }
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral("data")));
        const QStringList before = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        // Only a shell hands over bytes that are not text.
        Start run(configHome, work.filePath(QStringLiteral("data")), {work.path()},
                  QStringLiteral("exec \"$0\" --start \"$1/$(printf 'caf\\351.sked')\""));
        QByteArray box;
        QVERIFY2(WaitForLine(run.program, "box ", 20000, &box), "nothing told");
        QCOMPARE(box, "box Warning\tThe file " + QFile::decodeName(name).toUtf8()
                          + " cannot be opened: its name is not valid in the system's encoding of "
                            "file names (UTF-8), so Parlowen would open or make another file in its "
                            "place.\\n\\nRename the file to open it.");
        QVERIFY(run.send("answer Ok", "done answer"));
        QVERIFY(run.send("title", "title Quenta Parlowen (" + schedulePath.toUtf8() + ")"));
        // Nothing started either.
        QVERIFY(run.send("enabled " + QByteArray::number(CommandId::ScheduleStart),
                         "enabled " + QByteArray::number(CommandId::ScheduleStart) + " 1"));
        QVERIFY(run.close());
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        const QSettings ini(configHome + QStringLiteral("/parlowen/KQ.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("FILE/LAST")).toString(), schedulePath);
        // Qt cannot name it to remove it.
        QCOMPARE(::unlink(name.constData()), 0);
    }
};

PARLOWEN_TEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
