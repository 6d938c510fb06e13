// The real program under a faked wall clock (libfaketime, loaded into it
// beside the agent): with working hours Monday to Friday 09:00-17:00, a
// schedule started on a Saturday stays silent, and one started on a Monday
// just before nine plays as soon as the program's clock reaches nine, not
// before. What it played is read back from SDL's disk driver; the
// program's clock is asked of the agent inside it.

#include "platform/commandids.h"
#include "sound/wavefile.h"
#include "agentrun.h"
#include "diskaudiocapture.h"
#include "testmain.h"
#include "testwaves.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>

namespace {

// The program's own clock, as the agent reads it; invalid when it does not
// answer.
QDateTime ProgramNow(QProcess &program)
{
    program.write("now\n");
    QByteArray line;
    if (!WaitForLine(program, "now ", 10000, &line))
        return {};
    return QDateTime::fromString(QString::fromLatin1(line.mid(4)), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

class TestFakedClock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(QStringLiteral(FAKETIME_LIBRARY)),
                 "libfaketime is missing: scripts/install-deps.sh installs it");
    }

    // `resumes`: the program's time from which it may play; empty for not
    // while it is watched.
    void workingHoursHoldTheScheduleUntilTheyBegin_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("resumes");
        QTest::newRow("Saturday") << "2027-03-20 10:00:00" << "";
        QTest::newRow("Monday just before nine") << "2027-03-22 08:59:54" << "2027-03-22T09:00:00";
    }

    void workingHoursHoldTheScheduleUntilTheyBegin()
    {
        QFETCH(QString, start);
        QFETCH(QString, resumes);
        const QDateTime resumesAt = QDateTime::fromString(resumes, Qt::ISODate);
        DiskAudioCapture audio;
        QVERIFY(audio.isValid());
        QTemporaryDir work;
        QVERIFY(work.isValid());

        // Due at once: it plays on the first tick that counts.
        const WaveData wave = AudibleWave(22050, 1, 4410);
        const QString wavePath = work.filePath(QStringLiteral("chime.wav"));
        QVERIFY(WaveFile::Write(wavePath, wave));
        const QString schedulePath = work.filePath(QStringLiteral("office.sked"));
        QFile schedule(schedulePath);
        QVERIFY(schedule.open(QIODevice::WriteOnly));
        schedule.write("KQ10000\tStretch\t0\t" + wavePath.toUtf8() + "\t00:00:00\t01:00:00\t1*\t00:00:01\r\n");
        schedule.close();
        const QString configHome = work.filePath(QStringLiteral("config"));
        {
            QSettings ini(configHome + QStringLiteral("/parlowen/KQ.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("FILE/LAST"), schedulePath);
            ini.setValue(QStringLiteral("WorkingHours/Enabled"), QStringLiteral("true"));
            for (const char *day : {"Mon", "Tue", "Wed", "Thu", "Fri"})
                ini.setValue(QStringLiteral("WorkingHours/") + QLatin1String(day), QStringLiteral("09:00-17:00"));
            ini.setValue(QStringLiteral("WorkingHours/Sat"), QString());
            ini.setValue(QStringLiteral("WorkingHours/Sun"), QString());
        }

        QProcess program;
        QProcessEnvironment env = AgentEnvironment(QStringLiteral(USER_AGENT_LIBRARY));
        env.insert(QStringLiteral("LD_PRELOAD"),
                   env.value(QStringLiteral("LD_PRELOAD")) + u':' + QStringLiteral(FAKETIME_LIBRARY));
        // The clock starts at `start` and runs on at its real pace; the
        // timers' monotonic clock is left alone.
        env.insert(QStringLiteral("FAKETIME"), u'@' + start);
        env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(PARLOWEN_PROGRAM), {});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        QVERIFY2(WaitForLine(program, "ready", 20000), "the main window did not show");

        program.write(QByteArray("click ") + QByteArray::number(CommandId::ScheduleStart) + '\n');
        QVERIFY(WaitForLine(program, "done click", 5000));
        const QDateTime started = ProgramNow(program);
        QVERIFY2(started.date() == QDate::fromString(start.left(10), Qt::ISODate),
                 qPrintable(started.toString(Qt::ISODate)));
        // At least one tick must fall before nine for the hold to show.
        if (resumesAt.isValid())
            QVERIFY2(started.secsTo(resumesAt) >= 2, "the program took too long to start");

        // Watched until it has played, or for five seconds of its clock.
        const QDateTime watchUntil = resumesAt.isValid() ? resumesAt.addSecs(5) : started.addSecs(5);
        QDateTime now = started;
        std::size_t heard = 0;
        while (now.isValid() && now < watchUntil) {
            // Heard first: a sound that came before the clock was read.
            heard = audio.sounding().size();
            now = ProgramNow(program);
            QVERIFY(now.isValid());
            if (!resumesAt.isValid() || now < resumesAt)
                QVERIFY2(heard == 0, qPrintable(QStringLiteral("played at %1").arg(now.toString(Qt::ISODate))));
            if (heard >= wave.samples.size())
                break;
            QTest::qWait(200);
        }
        if (resumesAt.isValid())
            QCOMPARE(heard, wave.samples.size());

        program.write("close\n");
        QVERIFY(WaitForLine(program, "done close", 5000));
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
    }
};

PARLOWEN_TEST_MAIN(TestFakedClock)
#include "tst_fakedclock.moc"
