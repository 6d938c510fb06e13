#include "schedule/countdown.h"
#include "schedule/eventtable.h"
#include "schedule/playbackengine.h"
#include "schedule/scheduletick.h"
#include "sound/audiocapture.h"
#include "sound/audioplayback.h"
#include "sound/sdlaudio.h"
#include "sound/wavefile.h"
#include "privatepulseserver.h"
#include "testmain.h"
#include "testwaves.h"

#include <QTemporaryDir>

#include <memory>

// The program's streams as a real PulseAudio server sees them, through SDL's
// pulseaudio driver: a server of the suite's own, with a null sink.
class TestSdlAudioPulseAudio : public QObject
{
    Q_OBJECT

    static constexpr char RoleVariable[] = "PULSE_PROP_media.role";

    // The one stream of the kind, once the server lists it.
    QVariantMap onlyStream(const QString &kind)
    {
        QList<QVariantMap> streams;
        QString error;
        (void)QTest::qWaitFor([&] {
            streams = m_server.streamProperties(kind, &error);
            return !streams.isEmpty() || !error.isEmpty();
        }, 5000);
        if (!error.isEmpty())
            qWarning("pactl: %s", qPrintable(error));
        return streams.size() == 1 ? streams.first() : QVariantMap();
    }

    bool noStreamsLeft()
    {
        return QTest::qWaitFor([this] {
            return m_server.streamProperties(QStringLiteral("sink-inputs")).isEmpty()
                   && m_server.streamProperties(QStringLiteral("source-outputs")).isEmpty();
        }, 5000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString problem = m_server.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_server.useForThisProcess();
        qputenv("SDL_AUDIODRIVER", "pulseaudio");
        QString error;
        QVERIFY2(SdlAudio::IsAvailable(&error), qPrintable(error));
        QCOMPARE(SdlAudio::DriverName(), QStringLiteral("pulseaudio"));
        m_wave = m_dir.filePath(QStringLiteral("long.wav"));
        QVERIFY(WaveFile::Write(m_wave, AudibleWave(22050, 1, 22050 * 5)));
    }

    void init()
    {
        QVERIFY(noStreamsLeft());
    }

    // As the count-down plays it: under the event's name and the program's,
    // in the role of an event sound, which mixers and the server's role
    // policies (such as pausing music for a call) go by. The role does not
    // stay in the environment for programs started later.
    void anEventPlaysInTheEventRole()
    {
        EventTable table;
        EventRow row;
        row.cells = {QStringLiteral("Tea is ready"), m_wave, QStringLiteral("00:00:00"),
                     QStringLiteral("01:00:00"), QStringLiteral("1"), QString()};
        table.insertAtTop({row});
        PlaybackEngine engine(&table);
        QCOMPARE(ScheduleTick(table, engine, PlayWindow{}, QDateTime::currentDateTime(), u"0").firedRow, 0);

        const QVariantMap stream = onlyStream(QStringLiteral("sink-inputs"));
        QCOMPARE(stream.value(QStringLiteral("media.role")).toString(), QStringLiteral("event"));
        QCOMPARE(stream.value(QStringLiteral("media.name")).toString(), QStringLiteral("Tea is ready"));
        QCOMPARE(stream.value(QStringLiteral("application.name")).toString(), QStringLiteral("Parlowen"));
        QVERIFY(engine.isBusy());
        QVERIFY(!qEnvironmentVariableIsSet(RoleVariable));
        engine.shutdown();
    }

    // The editor's preview and recording are the user's own doing, heard
    // or made while the user waits for them: no event role, as on PipeWire.
    void theEditorsStreamsHaveNoRole_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::newRow("preview") << false;
        QTest::newRow("recording") << true;
    }

    void theEditorsStreamsHaveNoRole()
    {
        QFETCH(bool, recording);
        QString error;
        std::unique_ptr<AudioPlayback> preview;
        std::unique_ptr<AudioCapture> capture;
        if (recording)
            capture = AudioCapture::Start(22050, 1, &error);
        else
            preview = AudioPlayback::Start(
                std::make_shared<const WaveData>(AudibleWave(22050, 1, 22050 * 5)), &error);
        QVERIFY2(preview || capture, qPrintable(error));

        const QVariantMap stream =
            onlyStream(recording ? QStringLiteral("source-outputs") : QStringLiteral("sink-inputs"));
        QCOMPARE(stream.value(QStringLiteral("application.name")).toString(), QStringLiteral("Parlowen"));
        QVERIFY2(!stream.contains(QStringLiteral("media.role")),
                 qPrintable(stream.value(QStringLiteral("media.role")).toString()));
    }

    // A role the user gave the whole program stays the role of every stream.
    void theUsersOwnRoleStays()
    {
        qputenv(RoleVariable, "music");
        const std::unique_ptr<AudioPlayback> chime = AudioPlayback::Start(
            std::make_shared<const WaveData>(AudibleWave(22050, 1, 22050 * 5)), nullptr,
            SdlAudio::StreamLabel{QStringLiteral("Tea is ready"), QStringLiteral("event")});
        QVERIFY(chime);
        const QVariantMap stream = onlyStream(QStringLiteral("sink-inputs"));
        QCOMPARE(qgetenv(RoleVariable), QByteArray("music"));
        qunsetenv(RoleVariable);
        QCOMPARE(stream.value(QStringLiteral("media.role")).toString(), QStringLiteral("music"));
    }

private:
    QTemporaryDir m_dir;
    PrivatePulseServer m_server;
    QString m_wave;
};

PARLOWEN_TEST_MAIN(TestSdlAudioPulseAudio)
#include "tst_sdlaudio_pulseaudio.moc"
