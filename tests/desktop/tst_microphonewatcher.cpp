// The microphone is in use while a real recording stream is open on a real
// PulseAudio server of the suite's own: a call holds, a meter or a recording
// of what is played does not, and a server that comes and goes is followed.

#include "desktop/microphonewatcher.h"
#include "privatepulseserver.h"
#include "recordingstream.h"
#include "testmain.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <unistd.h>

namespace {

// A source that stands for a microphone: nothing plays into it.
const QByteArray Microphone = "parlowen_microphone";
// What the null sink plays, as a source.
const QByteArray OutputMonitor = "parlowen_test.monitor";
// Another program's streams; the stream of a call.
const QByteArray OtherProcess = QByteArray::number(::getppid());
const RecordingStream::Options Call{Microphone, false, false, OtherProcess};

// The time a restarted server may take to be found again: the first two
// looks for it, and some room.
constexpr int ReconnectMs = 3 * MicrophoneWatcher::FirstRetryMs + 5000;

} // namespace

Q_DECLARE_METATYPE(RecordingStream::Options)

class TestMicrophoneWatcher : public QObject
{
    Q_OBJECT

    QString startServer()
    {
        if (const QString problem = m_server.start(); !problem.isEmpty())
            return problem;
        QString error;
        m_server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                        QStringLiteral("source_name=") + QString::fromLatin1(Microphone)},
                       &error);
        return error;
    }

private slots:
    void initTestCase()
    {
        const QString problem = startServer();
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        m_server.useForThisProcess();
    }

    void aCallHoldsForAsLongAsItRecords()
    {
        MicrophoneWatcher watcher;
        QSignalSpy changes(&watcher, &HoldSource::activeChanged);
        QTest::qWait(200);
        QVERIFY(!watcher.isActive());

        RecordingStream call;
        QCOMPARE(call.open(Call), QString());
        QTRY_VERIFY(watcher.isActive());
        call.close();
        QTRY_VERIFY(!watcher.isActive());
        QCOMPARE(changes, (QList<QVariantList>{{true}, {false}}));
    }

    void aCallAlreadyUnderWayHoldsFromTheStart()
    {
        RecordingStream call;
        QCOMPARE(call.open(Call), QString());
        MicrophoneWatcher watcher;
        QTRY_VERIFY(watcher.isActive());
    }

    // Each of these stays open while a call comes and goes beside it: the
    // hold must end with the call.
    void streamsThatAreNoCall_data()
    {
        QTest::addColumn<RecordingStream::Options>("stream");
        QTest::newRow("recording what is played") << RecordingStream::Options{OutputMonitor, false, false, OtherProcess};
        QTest::newRow("a level meter") << RecordingStream::Options{Microphone, true, false, OtherProcess};
        QTest::newRow("paused") << RecordingStream::Options{Microphone, false, true, OtherProcess};
        QTest::newRow("the program's own") << RecordingStream::Options{Microphone, false, false, std::nullopt};
    }
    void streamsThatAreNoCall()
    {
        QFETCH(RecordingStream::Options, stream);
        RecordingStream other;
        QCOMPARE(other.open(stream), QString());
        MicrophoneWatcher watcher;
        QTest::qWait(200);
        QVERIFY(!watcher.isActive());

        RecordingStream call;
        QCOMPARE(call.open(Call), QString());
        QTRY_VERIFY(watcher.isActive());
        call.close();
        QTRY_VERIFY(!watcher.isActive());
    }

    void aPausedStreamThatStartsIsACall()
    {
        MicrophoneWatcher watcher;
        RecordingStream stream;
        QCOMPARE(stream.open({Microphone, false, true, OtherProcess}), QString());
        QTest::qWait(200);
        QVERIFY(!watcher.isActive());
        stream.uncork();
        QTRY_VERIFY(watcher.isActive());
    }

    void withoutAServerNothingHolds()
    {
        const auto restore = qScopeGuard([server = qgetenv("PULSE_SERVER")] { qputenv("PULSE_SERVER", server); });
        qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
        MicrophoneWatcher watcher;
        QSignalSpy changes(&watcher, &HoldSource::activeChanged);
        // Past the first look for it again.
        QTest::qWait(MicrophoneWatcher::FirstRetryMs + 300);
        QVERIFY(!watcher.isActive());
        QCOMPARE(changes.size(), 0);
    }

    void aRestartedServerIsFollowed()
    {
        MicrophoneWatcher watcher;
        RecordingStream call;
        QCOMPARE(call.open(Call), QString());
        QTRY_VERIFY(watcher.isActive());

        // The call's server is gone, and with it the call.
        m_server.stop();
        QTRY_VERIFY(!watcher.isActive());
        call.close();
        // Down for longer than the first look for it.
        QTest::qWait(MicrophoneWatcher::FirstRetryMs + 200);

        const QString problem = startServer();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(call.open(Call), QString());
        QTRY_VERIFY_WITH_TIMEOUT(watcher.isActive(), ReconnectMs);
        call.close();
        QTRY_VERIFY(!watcher.isActive());
    }

private:
    PrivatePulseServer m_server;
};

PARLOWEN_TEST_MAIN(TestMicrophoneWatcher)
#include "tst_microphonewatcher.moc"
