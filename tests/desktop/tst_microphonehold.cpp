// A call holds a due reminder back for real: a recording stream on a real
// PulseAudio server of the suite's own, the watcher the program uses, the
// hold monitor as the program wires it, the running count-down, and the
// sound as SDL's disk driver receives it.

#include "desktop/holdmonitor.h"
#include "schedule/countdowncontroller.h"
#include "schedule/eventtable.h"
#include "schedule/playbackengine.h"
#include "sound/wavefile.h"
#include "diskaudiocapture.h"
#include "privatepulseserver.h"
#include "recordingstream.h"
#include "testmain.h"
#include "testwaves.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

namespace {

const QByteArray Microphone = "parlowen_microphone";

} // namespace

class TestMicrophoneHold : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_capture = std::make_unique<DiskAudioCapture>();
        QVERIFY(m_capture->isValid());
        if (const QString problem = m_server.start(); !problem.isEmpty())
            QSKIP(qPrintable(problem));
        QString error;
        m_server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                        QStringLiteral("source_name=") + QString::fromLatin1(Microphone)},
                       &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_server.useForThisProcess();
    }

    // The event comes due during the call and stays silent while the call
    // records; it speaks, whole, once the call has been over for the five
    // seconds' grace (how soon is measured in bench/, and printed here).
    void aDueEventWaitsForTheEndOfACall()
    {
        QTemporaryDir dir;
        const QString wave = dir.filePath(QStringLiteral("stretch.wav"));
        QVERIFY(WaveFile::Write(wave, AudibleWave(22050, 1, 22050 * 3 / 10)));
        const std::size_t once = WaveFile::Read(wave)->samples.size();
        EventTable table;
        EventRow row;
        row.cells = {"Stretch", wave, "00:00:01", "00:30:00", "1", QString()};
        table.insertAtTop({row});
        CountDownController countDown(&table);
        countDown.setPauseText(QStringLiteral("0"));
        HoldMonitor *holds = HoldMonitor::forDesktop(&countDown, &countDown);
        QVERIFY(holds->source(Settings::Hold::Microphone));

        RecordingStream call;
        QCOMPARE(call.open({Microphone, false, false, QByteArray::number(::getppid())}), QString());
        QTRY_VERIFY(countDown.holds().isHolding());
        m_capture->clear();
        countDown.start();
        // Due after a tick or two; held for the rest of the call.
        QTRY_COMPARE(table.text(0, EventTable::StartIn), QStringLiteral("00:00:00"));
        QTest::qWait(3000);
        QCOMPARE(m_capture->sounding().size(), std::size_t(0));
        QCOMPARE(table.text(0, EventTable::StartIn), QStringLiteral("00:00:00"));

        QElapsedTimer sinceTheCall;
        call.close();
        sinceTheCall.start();
        while (m_capture->sounding().empty() && sinceTheCall.elapsed() < 10000)
            QTest::qWait(10);
        qInfo("first sample %lld ms after the call ended", qint64(sinceTheCall.elapsed()));
        QVERIFY2(!m_capture->sounding().empty(), "the held event never spoke");
        QTRY_COMPARE(m_capture->sounding().size(), once);
        // It reloaded its interval as any firing does.
        const QString startIn = table.text(0, EventTable::StartIn);
        QVERIFY2(startIn == u"00:30:00" || startIn.startsWith(u"00:29:"), qPrintable(startIn));
        countDown.shutdown();
    }

private:
    std::unique_ptr<DiskAudioCapture> m_capture;
    PrivatePulseServer m_server;
};

PARLOWEN_TEST_MAIN(TestMicrophoneHold)
#include "tst_microphonehold.moc"
