// KQ.ini through the one class that knows it: each setting lands under the
// section and key that earlier versions of the program wrote, in the same
// text, and a file that cannot be written says why.

#include "platform/settings.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QDir(QFileInfo(Settings::filePath()).absolutePath()).removeRecursively();
    }

    void defaultsWhileNothingIsKept()
    {
        QCOMPARE(Settings::lastSchedule(QStringLiteral("/fallback.sked")), QStringLiteral("/fallback.sked"));
        QCOMPARE(Settings::lastWaveFile(QStringLiteral("Default.wav")), QStringLiteral("Default.wav"));
        QCOMPARE(Settings::speechVoice(), QString());
        QCOMPARE(Settings::speechRate(), std::nullopt);
        QVERIFY(Settings::notify());
        QCOMPARE(Settings::announcedRecoveries(), QStringList());
        QCOMPARE(Settings::snoozeMinutes(), 5);
        QVERIFY(!Settings::pausedUntil().isValid());
    }

    void eachSettingKeepsItsPlaceInTheFile_data()
    {
        QTest::addColumn<std::function<bool()>>("write");
        QTest::addColumn<std::function<bool()>>("readBack");
        QTest::addColumn<QByteArray>("line");

        const QString schedule = QStringLiteral("/home/me/tea time.sked");
        QTest::newRow("last schedule")
            << std::function<bool()>([=] { return Settings::setLastSchedule(schedule); })
            << std::function<bool()>([=] { return Settings::lastSchedule({}) == schedule; })
            << QByteArray("[FILE]\nLAST=/home/me/tea time.sked\n");
        QTest::newRow("no schedule")
            << std::function<bool()>([] { return Settings::setLastSchedule(QString()); })
            << std::function<bool()>([] { return Settings::lastSchedule(QStringLiteral("x")).isEmpty(); })
            << QByteArray("[FILE]\nLAST=\n");
        QTest::newRow("last sound")
            << std::function<bool()>([] { return Settings::setLastWaveFile(QStringLiteral("/s/bell.wav")); })
            << std::function<bool()>([] { return Settings::lastWaveFile({}) == QLatin1String("/s/bell.wav"); })
            << QByteArray("[Last]\nFileName=/s/bell.wav\n");
        QTest::newRow("speech")
            << std::function<bool()>([] { return Settings::setSpeech(QStringLiteral("roa/fr"), 200); })
            << std::function<bool()>([] {
                   return Settings::speechVoice() == QLatin1String("roa/fr") && Settings::speechRate() == 200;
               })
            << QByteArray("[Speech]\nRate=200\nVoice=roa/fr\n");
        QTest::newRow("notifications off")
            << std::function<bool()>([] { return Settings::setNotify(false); })
            << std::function<bool()>([] { return !Settings::notify(); })
            << QByteArray("[Desktop]\nNotify=0\n");
        QTest::newRow("recoveries told of")
            << std::function<bool()>([] {
                   return Settings::setAnnouncedRecoveries({QStringLiteral("a.sked"), QStringLiteral("b.sked")});
               })
            << std::function<bool()>([] {
                   return Settings::announcedRecoveries() == QStringList{"a.sked", "b.sked"};
               })
            << QByteArray("[Recovered]\nAnnounced=a.sked/b.sked\n");
        QTest::newRow("snooze")
            << std::function<bool()>([] { return Settings::setSnoozeMinutes(12); })
            << std::function<bool()>([] { return Settings::snoozeMinutes() == 12; })
            << QByteArray("[Desktop]\nSnoozeMinutes=12\n");
        // In UTC to the millisecond, whatever the zone of the time given.
        const QDateTime pauseEnd(QDate(2026, 5, 4), QTime(14, 30, 0, 250), Qt::OffsetFromUTC, 2 * 3600);
        QTest::newRow("paused until")
            << std::function<bool()>([=] { return Settings::setPausedUntil(pauseEnd); })
            << std::function<bool()>([=] { return Settings::pausedUntil() == pauseEnd; })
            << QByteArray("[Desktop]\nPausedUntil=2026-05-04T12:30:00.250Z\n");
        QTest::newRow("no pause")
            << std::function<bool()>([] { return Settings::setPausedUntil({}); })
            << std::function<bool()>([] { return !Settings::pausedUntil().isValid(); })
            << QByteArray("[Desktop]\nPausedUntil=\n");
    }

    void eachSettingKeepsItsPlaceInTheFile()
    {
        QFETCH(std::function<bool()>, write);
        QFETCH(std::function<bool()>, readBack);
        QFETCH(QByteArray, line);
        QVERIFY(write());
        QVERIFY(readBack());
        QFile file(Settings::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), line);
    }

    // Snooze minutes written by hand that make no sense give the default.
    void oddSnoozeMinutesGiveTheDefault_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("minutes");
        QTest::newRow("one") << QByteArray("1") << 1;
        QTest::newRow("a day") << QByteArray("1440") << 1440;
        QTest::newRow("zero") << QByteArray("0") << 5;
        QTest::newRow("negative") << QByteArray("-3") << 5;
        QTest::newRow("more than a day") << QByteArray("1441") << 5;
        QTest::newRow("not a number") << QByteArray("soon") << 5;
    }

    void oddSnoozeMinutesGiveTheDefault()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, minutes);
        QDir().mkpath(QFileInfo(Settings::filePath()).absolutePath());
        QFile file(Settings::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop]\nSnoozeMinutes=" + value + "\n");
        file.close();
        QCOMPARE(Settings::snoozeMinutes(), minutes);
    }

    void aFileThatCannotBeWrittenSaysWhy()
    {
        // KQ.ini a folder: nothing can be written there, even as root.
        QVERIFY(QDir().mkpath(Settings::filePath()));
        QString reason;
        QVERIFY(!Settings::setLastSchedule(QStringLiteral("/a.sked"), &reason));
        QCOMPARE(reason, QStringLiteral("Is a directory"));
        QCOMPARE(Settings::notWrittenText(reason),
                 QStringLiteral("The settings file %1 could not be written: Is a directory")
                     .arg(Settings::filePath()));
    }
};

PARLOWEN_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
