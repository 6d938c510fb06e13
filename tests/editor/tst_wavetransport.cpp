#include "editor/wavetransport.h"
#include "editorsound.h"
#include "testmain.h"

#include <QDir>
#include <QSignalSpy>

#include <optional>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Every error the transport reported, in order.
QList<unsigned> errors(const QSignalSpy &failed)
{
    QList<unsigned> codes;
    for (const QList<QVariant> &arguments : failed)
        codes.append(arguments.at(0).toUInt());
    return codes;
}

} // namespace

// The editor's transport on its own, through SDL's disk driver: a file of
// known samples is the microphone, and every sample played is kept.
class TestWaveTransport : public QObject, protected EditorSound
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(setUpSound());
    }

    void init()
    {
        m_output->clear();
    }

    // Only a missing file is made, and without the sound input; a file that
    // is there stays as it is, whatever it holds, and Stop saves nothing
    // over one that could not be opened.
    void opening_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<unsigned>>("openErrors");
        QTest::addColumn<QList<unsigned>>("stopErrors");
        QTest::addColumn<quint32>("length");
        const QList<unsigned> none;
        const QList<unsigned> notOpen{WaveDevice::ErrorNotOpen, WaveDevice::ErrorNotOpen};
        QTest::newRow("missing") << "missing" << none << none << 0u;
        QTest::newRow("a wave") << "wave" << none << none << 6000u;
        QTest::newRow("text") << "text" << QList<unsigned>{WaveDevice::ErrorNotAWave} << notOpen << 0u;
        QTest::newRow("a folder") << "folder" << QList<unsigned>{WaveDevice::ErrorCannotReadFile} << notOpen
                                  << 0u;
    }

    void opening()
    {
        QFETCH(QString, kind);
        QFETCH(QList<unsigned>, openErrors);
        QFETCH(QList<unsigned>, stopErrors);
        QFETCH(quint32, length);
        const QString file = path(kind + ".wav");
        if (kind == "wave")
            QVERIFY(!writeOld(kind + ".wav").isEmpty());
        else if (kind == "text")
            QVERIFY(writeText(file, "just some text\n"));
        else if (kind == "folder")
            QVERIFY(QDir(m_dir.path()).mkdir(kind + ".wav"));
        const QByteArray before = contents(file);

        WaveTransport transport;
        QSignalSpy failed(&transport, &WaveTransport::failed);
        {
            NoDiskAudioInput noInput(path("no-such-input.raw"));
            transport.open(file);
        }
        QVERIFY(transport.wasOpened());
        QCOMPARE(errors(failed), openErrors);
        QCOMPARE(transport.length(), length);
        QCOMPARE(transport.position(), 0u);
        QCOMPARE(transport.buttons(), WaveTransport::Starting);

        transport.stop();
        QCOMPARE(errors(failed), openErrors + stopErrors);
        QCOMPARE(transport.buttons(), WaveTransport::Idle);
        if (kind == "missing") {
            const std::optional<WaveData> made = WaveFile::Read(file);
            QVERIFY(made);
            QCOMPARE(made->frames(), 0);
            QCOMPARE(made->sampleRate, WaveDevice::DefaultSampleRate);
            QCOMPARE(made->channels, WaveDevice::DefaultChannels);
        } else {
            QCOMPARE(contents(file), before);
        }
    }

    // A take replaces the old content once it is stopped; any other end
    // drops it, and a record that cannot start leaves the wave as it was.
    void aTakeEndsAsTold_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("input");
        QTest::addColumn<bool>("saved");
        QTest::newRow("stop saves it") << "stop" << true << true;
        QTest::newRow("close drops it") << "close" << true << false;
        QTest::newRow("another file drops it") << "switch" << true << false;
        QTest::newRow("no input, then stop") << "stop" << false << false;
    }

    void aTakeEndsAsTold()
    {
        QFETCH(QString, end);
        QFETCH(bool, input);
        QFETCH(bool, saved);
        const QString file = writeOld(QStringLiteral("take-%1-%2.wav").arg(end).arg(input));
        QVERIFY(!file.isEmpty());
        const QByteArray before = contents(file);
        const QString other = path("other.wav");
        QVERIFY(WaveFile::Write(other, AudibleWave(WaveDevice::DefaultSampleRate, 1, 44100)));

        WaveTransport transport;
        QSignalSpy failed(&transport, &WaveTransport::failed);
        QSignalSpy notified(&transport, &WaveTransport::notified);
        transport.open(file);
        {
            std::optional<NoDiskAudioInput> noInput;
            if (!input)
                noInput.emplace(path("no-such-input.raw"));
            transport.record();
        }
        if (input) {
            QVERIFY(failed.isEmpty());
            QCOMPARE(transport.buttons(), WaveTransport::Busy);
            // The old content is gone: the length is that of the take alone.
            QTRY_VERIFY_WITH_TIMEOUT(transport.length() >= 400, 10000);
            QVERIFY(transport.length() < 6000);
        } else {
            QCOMPARE(errors(failed), QList<unsigned>{WaveDevice::ErrorNoInput});
            QCOMPARE(transport.buttons(), WaveTransport::Idle);
            QCOMPARE(transport.length(), 6000u);
        }

        if (end == "stop")
            transport.stop();
        else if (end == "close")
            transport.close();
        else
            transport.switchTo(other);
        QCOMPARE(failed.size(), input ? 0 : 1);
        if (end != "close")
            QCOMPARE(transport.buttons(), WaveTransport::Idle);
        // How the record ended is told once; one that never ran, never.
        QTRY_COMPARE(notified.size(), input ? 1 : 0);
        QTest::qWait(50);
        QCOMPARE(notified.size(), input ? 1 : 0);
        if (input)
            QCOMPARE(notified.first().at(0).toUInt(), unsigned(WaveDevice::NotifyAborted));

        if (saved) {
            const std::optional<WaveData> take = WaveFile::Read(file);
            QVERIFY(take);
            QVERIFY(DiskAudioCapture::withoutSilence(take->samples) == m_input);
            QCOMPARE(transport.length(), quint32(take->duration().count()));
        } else {
            QCOMPARE(contents(file), before);
        }
        if (end == "switch")
            QCOMPARE(transport.length(), 2000u);
    }

    // The end of a play is told, but stopping is left to the caller: the
    // buttons stay as they are until it stops.
    void theEndOfAPlayIsTold()
    {
        const QString file = path("short.wav");
        const WaveData wave = AudibleWave(WaveDevice::DefaultSampleRate, 1, WaveDevice::DefaultSampleRate / 2);
        QVERIFY(WaveFile::Write(file, wave));
        WaveTransport transport;
        QSignalSpy notified(&transport, &WaveTransport::notified);
        QSignalSpy buttons(&transport, &WaveTransport::buttonsChanged);
        transport.open(file);
        transport.play();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(transport.buttons(), WaveTransport::Busy);
        QTRY_COMPARE_WITH_TIMEOUT(notified.size(), 1, 10000);
        QCOMPARE(notified.first().at(0).toUInt(), unsigned(WaveDevice::NotifySuccessful));
        QVERIFY(m_output->sounding() == wave.samples);
        QCOMPARE(transport.position(), 500u);
        QCOMPARE(transport.buttons(), WaveTransport::Busy);
        QCOMPARE(buttons.size(), 1);
    }

    // Four times a second from the first open to the close, following a
    // growing take; nothing before or after.
    void thePositionIsReportedWhileOpen()
    {
        WaveTransport transport;
        QSignalSpy failed(&transport, &WaveTransport::failed);
        QSignalSpy ticks(&transport, &WaveTransport::positionChanged);
        transport.close();
        QTest::qWait(3 * WaveTransport::PositionIntervalMs);
        QVERIFY(ticks.isEmpty());
        QVERIFY(failed.isEmpty());

        const QString file = writeOld("ticks.wav");
        QVERIFY(!file.isEmpty());
        transport.open(file);
        QTRY_VERIFY(!ticks.isEmpty());
        QCOMPARE(ticks.first(), (QList<QVariant>{0u, 6000u}));
        transport.record();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.last().at(1).toUInt() >= 300, 10000);

        transport.close();
        QVERIFY(failed.isEmpty());
        ticks.clear();
        QTest::qWait(3 * WaveTransport::PositionIntervalMs);
        QVERIFY(ticks.isEmpty());
    }
};

PARLOWEN_TEST_MAIN(TestWaveTransport)
#include "tst_wavetransport.moc"
