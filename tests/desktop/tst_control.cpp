// The running program controlled from outside, as a script would: the real
// program on a private session bus, asked by later starts of itself with
// --pause, --resume, --skip-next, --stop and --status, and by gdbus.

#include "privatesessionbus.h"
#include "testmain.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {

// The bus name and object path that the gdbus calls and the signal connections address.
const QString Service = QStringLiteral("org.parlowen.Parlowen");
const QString ObjectPath = QStringLiteral("/org/parlowen/Parlowen");

// What a finished run printed and how it ended.
struct Answer
{
    // -1 when the run timed out or ended abnormally, which no real exit code is mistaken for.
    int exitCode = -1;
    QString out;
    QString err;
};

// One user session: its folders, its bus, and the program running in it.
class Session
{
public:
    // Must come before anything else. It gives the runtime folder owner-only permissions, as
    // XDG_RUNTIME_DIR requires, then starts the private bus. It returns an empty string on
    // success, otherwise what went wrong.
    QString prepare()
    {
        if (!m_root.isValid() || !QDir(m_root.path()).mkpath(QStringLiteral("runtime"))
            || !QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return QStringLiteral("no temporary folders");
        return m_bus.start();
    }

    // A schedule of two events, remembered as the one in use: Tea due in
    // ten minutes, then Walk.
    void rememberSchedule(const QByteArray &records)
    {
        const QString path = m_root.filePath(QStringLiteral("week.sked"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(records);
        file.close();
        // The settings live under the session's config folder, which environment() passes as
        // XDG_CONFIG_HOME, so the started program reads FILE/LAST from here.
        QSettings ini(m_root.filePath(QStringLiteral("config/parlowen/KQ.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("FILE/LAST"), path);
    }

    void keepPause(const QDateTime &end)
    {
        QSettings ini(m_root.filePath(QStringLiteral("config/parlowen/KQ.ini")), QSettings::IniFormat);
        // Stored as UTC ISO text with milliseconds; the program's paused_until is later compared
        // with it in whole seconds.
        ini.setValue(QStringLiteral("Desktop/PausedUntil"), end.toUTC().toString(Qt::ISODateWithMs));
    }

    QProcessEnvironment environment() const
    {
        // Starts from the test's own environment, then moves the config, data and runtime folders
        // and the session bus into this session. The offscreen platform and a dummy SDL audio
        // driver let the program run with no display or sound device.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        return env;
    }

    // Starts the program that stays; true once it answers on the bus.
    bool startProgram(const QStringList &arguments)
    {
        m_program = std::make_unique<QProcess>();
        m_program->setProcessEnvironment(environment());
        // Stderr goes to the test's own, so the program's messages show in the test log.
        m_program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program->start(QStringLiteral(PARLOWEN_PROGRAM), arguments);
        if (!m_program->waitForStarted(10000))
            return false;
        QElapsedTimer waited;
        waited.start();
        // Polls --status every 100 ms for up to 20 s. Exit 0 means a running program answered,
        // whereas without one --status exits 3.
        while (waited.elapsed() < 20000) {
            if (run({QStringLiteral("--status")}).exitCode == 0)
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    QProcess *program() const { return m_program.get(); }
    QString busAddress() const { return m_bus.address(); }
    // The path the program listens on; a test can hold it to look like a program that does not
    // answer.
    QString socketPath() const { return m_root.filePath(QStringLiteral("runtime/parlowen.socket")); }

    // A later start of the program, to its end.
    Answer run(const QStringList &arguments, const QString &executable = QStringLiteral(PARLOWEN_PROGRAM))
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(executable, arguments);
        Answer answer;
        // A run that hangs past 20 s is killed and returned with exitCode -1 and empty output.
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return answer;
        }
        // An abnormal end gives -1 rather than whatever exitCode holds afterwards.
        answer.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        answer.out = QString::fromUtf8(process.readAllStandardOutput());
        answer.err = QString::fromUtf8(process.readAllStandardError());
        return answer;
    }

    // gdbus `command` on the program's object, with `arguments` after it.
    Answer gdbus(const QString &command, const QStringList &arguments = {})
    {
        // Builds gdbus <command> --session --dest <service> --object-path <path>. gdbus finds the
        // private bus through DBUS_SESSION_BUS_ADDRESS from environment().
        return run(QStringList{command, QStringLiteral("--session"), QStringLiteral("--dest"), Service,
                               QStringLiteral("--object-path"), ObjectPath}
                       + arguments,
                   QStringLiteral("gdbus"));
    }

    Answer call(const QString &method, const QStringList &arguments = {})
    {
        // The method name is prefixed with the interface name, so Status names the interface's
        // Status method.
        return gdbus(QStringLiteral("call"),
                     QStringList{QStringLiteral("--method"), QStringLiteral("org.parlowen.Parlowen1.") + method}
                         + arguments);
    }

    QJsonObject statusJson()
    {
        // Output that is not JSON, such as the not-running line, gives an empty object.
        return QJsonDocument::fromJson(run({QStringLiteral("--status"), QStringLiteral("--json")}).out.toUtf8())
            .object();
    }

    ~Session()
    {
        // The program is ended in the destructor's body, before the bus and the folders it uses
        // are destroyed. It is asked to terminate first and killed after 10 s.
        if (m_program && m_program->state() != QProcess::NotRunning) {
            m_program->terminate();
            if (!m_program->waitForFinished(10000)) {
                m_program->kill();
                m_program->waitForFinished(5000);
            }
        }
    }

private:
    QTemporaryDir m_root;
    PrivateSessionBus m_bus;
    std::unique_ptr<QProcess> m_program;
};

const QByteArray TeaAndWalk = "KQ10000\tTea\t0\ttea.wav\t00:10:00\t01:00:00\t1\t00:00:01\r\n"
                              "KQ10000\tWalk\t0\twalk.wav\t00:20:00\t02:00:00\t1\t00:00:01\r\n";

// Hears the program's signals on the bus.
class Listener : public QObject
{
    Q_OBJECT

public slots:
    // Reached by name through SLOT(), so these signatures must match the strings given in
    // theSignalsReachTheBus.
    void eventFired(const QString &name) { fired << name; }
    void statusChanged() { ++changes; }

public:
    QStringList fired;
    int changes = 0;
};

bool hasGdbus()
{
    // Tests that call gdbus skip when it is not on the search path.
    return !QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty();
}

} // namespace

class TestControl : public QObject
{
    Q_OBJECT

private slots:
    void withoutARunningProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The exit codes tell cases apart: 3 is not running for --status, 2 is a verb with nothing
        // to act on, 1 is a mistake in the arguments.
        QTest::newRow("status") << QStringList{"--status"} << 3 << "not running\n" << "";
        QTest::newRow("status as JSON") << QStringList{"--status", "--json"} << 3 << "not running\n" << "";
        QTest::newRow("stop") << QStringList{"--stop"} << 2 << ""
                              << "parlowen: Parlowen is not running: there is nothing to stop.\n";
        // Only the start of the message is given, and the check accepts it anywhere in stderr.
        QTest::newRow("a mistake") << QStringList{"--pause", "soon"} << 1 << "" << "Invalid pause length";
    }

    void withoutARunningProgram()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // The bus is still started, so the verbs find no program on it rather than no bus at all.
        Session session;
        QCOMPARE(session.prepare(), QString());
        const Answer answer = session.run(arguments);
        QCOMPARE(answer.exitCode, exitCode);
        QCOMPARE(answer.out, out);
        QVERIFY2(answer.err.startsWith(err) || answer.err.contains(err), qPrintable(answer.err));
    }

    // --pause 30m on a running schedule: --status tells the pause's end,
    // the count-down stands; --resume, --skip-next and --stop act on the
    // program that runs, each from a start of its own that ends at once.
    void theVerbsActOnTheRunningProgram()
    {
        Session session;
        QCOMPARE(session.prepare(), QString());
        session.rememberSchedule(TeaAndWalk);
        QVERIFY(session.startProgram({"--start"}));
        // QTRY repeats the status until the started program reports Tea as next.
        QTRY_VERIFY(session.run({"--status"}).out.startsWith("running, next: Tea, Start in 00:0"));

        // Taken before the request, so the pause's end lies between before + 1800 s and a minute
        // after that.
        const QDateTime before = QDateTime::currentDateTime();
        const Answer paused = session.run({"--pause", "30m"});
        QCOMPARE(paused.exitCode, 0);
        QCOMPARE(paused.out, QString());
        const QString status = session.run({"--status"}).out;
        // The minute may turn while the pause is asked for.
        QStringList ends;
        for (int seconds : {1800, 1800 + 60})
            ends << before.addSecs(seconds).toString("HH:mm");
        QVERIFY2(status.startsWith("paused until " + ends.at(0) + ", next: Tea, Start in ")
                     || status.startsWith("paused until " + ends.at(1) + ", next: Tea, Start in "),
                 qPrintable(status));
        const QJsonObject pausedJson = session.statusJson();
        QVERIFY(!pausedJson.value("running").toBool());
        const qint64 end = pausedJson.value("paused_until").toInteger();
        // paused_until is in seconds since the epoch. 30 minutes is 1800 s, and 60 s of slack
        // covers the time the request takes.
        QVERIFY2(end >= before.toSecsSinceEpoch() + 1800 && end <= before.toSecsSinceEpoch() + 1860,
                 qPrintable(QString::number(end)));
        // The count-down stands.
        QTest::qWait(1500);
        // next_in, read 1.5 s apart, must be equal while paused.
        QCOMPARE(session.statusJson().value("next_in"), pausedJson.value("next_in"));

        QCOMPARE(session.run({"--resume"}).exitCode, 0);
        QJsonObject json = session.statusJson();
        QVERIFY(json.value("running").toBool());
        QCOMPARE(json.value("paused_until").toInteger(), 0);

        QCOMPARE(session.run({"--skip-next"}).exitCode, 0);
        QVERIFY(session.run({"--status"}).out.startsWith("running, next: Walk, Start in 00:1"));

        QCOMPARE(session.run({"--stop"}).exitCode, 0);
        QVERIFY(session.run({"--status"}).out.startsWith("stopped, next: Walk, Start in "));
        json = session.statusJson();
        const QStringList keys = json.keys();
        // Exactly these six keys, so a renamed or an extra key fails.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
                 (QSet<QString>{"running", "paused_until", "holding", "next_event", "next_in", "schedule"}));
        QVERIFY(json.value("schedule").toString().endsWith("/week.sked"));
    }

    // Where none runs, --pause starts the program as --start does, paused.
    void aPauseStartsTheProgramWhereNoneRuns()
    {
        Session session;
        QCOMPARE(session.prepare(), QString());
        session.rememberSchedule(TeaAndWalk);
        // This start finds no program on the bus and stays; startProgram's --status polling sees
        // it answer.
        QVERIFY(session.startProgram({"--pause", "1h"}));
        QTRY_VERIFY_WITH_TIMEOUT(session.run({"--status"}).out.startsWith("paused until "), 10000);
        // This start stayed: it is the program.
        QCOMPARE(session.program()->state(), QProcess::Running);
    }

    // A start at login (--start) within a pause kept from the last run
    // keeps the pause.
    void aStartWithinAKeptPauseKeepsIt()
    {
        Session session;
        QCOMPARE(session.prepare(), QString());
        session.rememberSchedule(TeaAndWalk);
        const QDateTime end = QDateTime::currentDateTime().addSecs(3600);
        session.keepPause(end);
        QVERIFY(session.startProgram({"--start"}));
        QTest::qWait(300);
        const QJsonObject json = session.statusJson();
        QVERIFY(!json.value("running").toBool());
        // The kept end must come back to the second, whether or not the wait above sufficed.
        QCOMPARE(json.value("paused_until").toInteger(), end.toSecsSinceEpoch());
    }

    // A --pause that goes on as a start, and finds a program stuck at the
    // socket (not on the bus), says why on the terminal, never in a box a
    // script could not answer, and ends.
    void aVerbThatFindsAStuckProgramSaysSoAndEnds()
    {
        Session session;
        QCOMPARE(session.prepare(), QString());
        // A local server on the program's socket path takes connections but never answers, while
        // nothing registers on the bus.
        QLocalServer stuck;
        QVERIFY(stuck.listen(session.socketPath()));
        const Answer answer = session.run({"--pause", "30m"});
        // Exit 2, the same code as a --stop with nothing to stop: the arguments were right, but
        // the request was not carried out.
        QCOMPARE(answer.exitCode, 2);
        QVERIFY2(answer.err.contains("Parlowen is already running, but it does not answer."),
                 qPrintable(answer.err));
    }

    void theInterfaceIsIntrospectable()
    {
        if (!hasGdbus())
            QSKIP("gdbus is not installed (scripts/install-deps.sh installs it)");
        Session session;
        QCOMPARE(session.prepare(), QString());
        QVERIFY(session.startProgram({}));
        const Answer answer = session.gdbus("introspect");
        QCOMPARE(answer.exitCode, 0);
        // The interface's block, up to the next interface.
        const qsizetype from = answer.out.indexOf("interface org.parlowen.Parlowen1 {");
        QVERIFY2(from >= 0, qPrintable(answer.out));
        // The block runs from the interface's heading to the next occurrence of the word
        // interface; the +10 skips the heading's own word. If none follows, indexOf gives -1, the
        // length turns negative and mid takes the rest of the output.
        const QString block = answer.out.mid(from, answer.out.indexOf("interface", from + 10) - from);
        // simplified collapses gdbus's indentation and line breaks, so each member matches as one
        // line with single spaces.
        const QString simplified = block.simplified();
        for (const char *member :
             {"Start();", "Stop();", "PauseFor(in u seconds);", "Resume();", "SkipNext();",
              "Status(out a{sv} status);", "StatusChanged();", "EventFired(s name);"})
            QVERIFY2(simplified.contains(QLatin1String(member)), qPrintable(member + ("\n" + block)));
    }

    // The methods as a script calls them; a pause of two seconds ends by
    // itself.
    void theMethodsOverGdbus()
    {
        if (!hasGdbus())
            QSKIP("gdbus is not installed (scripts/install-deps.sh installs it)");
        Session session;
        QCOMPARE(session.prepare(), QString());
        session.rememberSchedule(TeaAndWalk);
        QVERIFY(session.startProgram({}));
        // A method with no return value prints ().
        QCOMPARE(session.call("Start").out, "()\n");
        QVERIFY(session.call("Status").out.contains("'running': <true>"));
        QCOMPARE(session.call("SkipNext").exitCode, 0);
        QVERIFY(session.call("Status").out.contains("'next_event': <'Walk'>"));
        QCOMPARE(session.call("PauseFor", {"2"}).exitCode, 0);
        const QString paused = session.call("Status").out;
        QVERIFY2(paused.contains("'running': <false>") && !paused.contains("'paused_until': <int64 0>"),
                 qPrintable(paused));
        // Up to 8 s for the 2-second pause to end and running to turn true by itself.
        QTRY_VERIFY_WITH_TIMEOUT(session.call("Status").out.contains("'running': <true>"), 8000);
        QVERIFY(session.call("Status").out.contains("'paused_until': <int64 0>"));
        QCOMPARE(session.call("Stop").exitCode, 0);
        QVERIFY(session.call("Status").out.contains("'running': <false>"));
        // Resume ends the 60-second pause and sets the schedule running, even though it was
        // stopped before.
        QCOMPARE(session.call("PauseFor", {"60"}).exitCode, 0);
        QCOMPARE(session.call("Resume").exitCode, 0);
        QVERIFY(session.call("Status").out.contains("'running': <true>"));
    }

    // Scripts hear of an event that fires, and of a change of state.
    void theSignalsReachTheBus()
    {
        Session session;
        QCOMPARE(session.prepare(), QString());
        // A single event named Soon, expected to fire within the 8 s wait below.
        session.rememberSchedule("KQ10000\tSoon\t0\tsoon.wav\t00:00:01\t01:00:00\t1\t00:00:01\r\n");
        QVERIFY(session.startProgram({}));
        // A separate named connection to the private bus, which the test's own default session bus
        // is not.
        QDBusConnection bus = QDBusConnection::connectToBus(session.busAddress(), "listener");
        QVERIFY(bus.isConnected());
        Listener listener;
        QVERIFY(bus.connect(Service, ObjectPath, "org.parlowen.Parlowen1", "EventFired", &listener,
                            SLOT(eventFired(QString))));
        QVERIFY(bus.connect(Service, ObjectPath, "org.parlowen.Parlowen1", "StatusChanged", &listener,
                            SLOT(statusChanged())));
        QCOMPARE(session.run({"--resume"}).exitCode, 0);
        QTRY_COMPARE_WITH_TIMEOUT(listener.fired, QStringList{"Soon"}, 8000);
        QVERIFY(listener.changes > 0);
        // The count-down's seconds alone are no change of state.
        const int changes = listener.changes;
        // 2.5 s in which the count-down goes on but no StatusChanged may come.
        QTest::qWait(2500);
        QCOMPARE(listener.changes, changes);
        // Drops the named connection so that a later test can reuse its name.
        QDBusConnection::disconnectFromBus("listener");
    }
};

PARLOWEN_TEST_MAIN(TestControl)
#include "tst_control.moc"
