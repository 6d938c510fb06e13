// KQ.ini through the one class that knows it: each setting lands under the
// section and key that earlier versions of the program wrote, in the same
// text, and a file that cannot be written says why.

#include "platform/settings.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

// Drives the static Settings functions against the real file at Settings::filePath(). Each test
// starts with no file, so each file check sees only what that test wrote.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function. It removes the whole folder that holds the
    // settings file, so defaults are read again and no earlier row's sections are left over.
    void init()
    {
        QDir(QFileInfo(Settings::filePath()).absolutePath()).removeRecursively();
    }

    // Getters that take an argument return it as the fallback. The speech rate is absent rather
    // than zero, notify and all four holds are on, working hours are off, snooze is 5 minutes and
    // the pause end is invalid.
    void defaultsWhileNothingIsKept()
    {
        QCOMPARE(Settings::lastSchedule(QStringLiteral("/fallback.sked")), QStringLiteral("/fallback.sked"));
        QCOMPARE(Settings::lastWaveFile(QStringLiteral("Default.wav")), QStringLiteral("Default.wav"));
        QCOMPARE(Settings::speechVoice(), QString());
        QCOMPARE(Settings::speechRate(), std::nullopt);
        QVERIFY(Settings::notify());
        QCOMPARE(Settings::announcedRecoveries(), QStringList());
        QVERIFY(!Settings::workingHoursEnabled());
        for (Settings::Hold hold : {Settings::Hold::Microphone, Settings::Hold::DoNotDisturb,
                                    Settings::Hold::FullScreen, Settings::Hold::Locked})
            QVERIFY(Settings::holdEnabled(hold));
        QCOMPARE(Settings::restartAfterAwayMinutes(), 0);
        QCOMPARE(Settings::snoozeMinutes(), 5);
        QVERIFY(!Settings::pausedUntil().isValid());
    }

    // Each row pairs a write that must report success, a read-back check, and the exact whole
    // content the file must have afterwards. Keys in a section come out in alphabetical order, as
    // Rate before Voice shows.
    void eachSettingKeepsItsPlaceInTheFile_data()
    {
        QTest::addColumn<std::function<bool()>>("write");
        QTest::addColumn<std::function<bool()>>("readBack");
        QTest::addColumn<QByteArray>("line");

        // The space in the path stays unquoted in the file.
        const QString schedule = QStringLiteral("/home/me/tea time.sked");
        QTest::newRow("last schedule")
            << std::function<bool()>([=] { return Settings::setLastSchedule(schedule); })
            << std::function<bool()>([=] { return Settings::lastSchedule({}) == schedule; })
            << QByteArray("[FILE]\nLAST=/home/me/tea time.sked\n");
        // An empty name still writes the key, with an empty value. Reading it gives that empty
        // string, not the fallback "x", so a kept empty value differs from no value.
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
        // The names are joined with '/' into a single value.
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
        // 14:30:00.250 at +02:00 is written as 12:30:00.250Z. The read-back still compares equal
        // because QDateTime equality compares instants, not zones.
        QTest::newRow("paused until")
            << std::function<bool()>([=] { return Settings::setPausedUntil(pauseEnd); })
            << std::function<bool()>([=] { return Settings::pausedUntil() == pauseEnd; })
            << QByteArray("[Desktop]\nPausedUntil=2026-05-04T12:30:00.250Z\n");
        // Clearing the pause writes the key with an empty value rather than removing it.
        QTest::newRow("no pause")
            << std::function<bool()>([] { return Settings::setPausedUntil({}); })
            << std::function<bool()>([] { return !Settings::pausedUntil().isValid(); })
            << QByteArray("[Desktop]\nPausedUntil=\n");
        // The key each Hold value uses under [Holds]. Turning one off writes that key as 0.
        const std::pair<Settings::Hold, const char *> holds[] = {
            {Settings::Hold::Microphone, "Microphone"},
            {Settings::Hold::DoNotDisturb, "DoNotDisturb"},
            {Settings::Hold::FullScreen, "FullScreen"},
            {Settings::Hold::Locked, "Locked"}};
        for (const auto &[hold, key] : holds) {
            // Row names become "hold Microphone off" and so on, one for each hold.
            QTest::addRow("hold %s off", key)
                << std::function<bool()>([hold] { return Settings::setHoldEnabled(hold, false); })
                << std::function<bool()>([hold] {
                       // Only this one: the others keep their default.
                       int off = 0;
                       for (auto h : {Settings::Hold::Microphone, Settings::Hold::DoNotDisturb,
                                      Settings::Hold::FullScreen, Settings::Hold::Locked})
                           off += Settings::holdEnabled(h) ? 0 : 1;
                       return !Settings::holdEnabled(hold) && off == 1;
                   })
                << QByteArray("[Holds]\n") + key + "=0\n";
        }
        QTest::newRow("restart after being away")
            << std::function<bool()>([] { return Settings::setRestartAfterAwayMinutes(45); })
            << std::function<bool()>([] { return Settings::restartAfterAwayMinutes() == 45; })
            << QByteArray("[Holds]\nRestartAfterAwayMinutes=45\n");
        // Seven days, Monday first, as the expected Mon and Tue lines show.
        const QStringList week{"09:00-12:30,13:30-17:30", "09:00-17:00", "", "", "", "", ""};
        // A day whose value holds commas is quoted, empty days are still written, and the switch
        // is written as "true".
        QTest::newRow("working hours")
            << std::function<bool()>([=] { return Settings::setWorkingHours(true, week); })
            << std::function<bool()>([=] {
                   return Settings::workingHoursEnabled() && Settings::workingDays() == week;
               })
            << QByteArray("[WorkingHours]\nEnabled=true\nFri=\nMon=\"09:00-12:30,13:30-17:30\"\nSat=\nSun=\n"
                          "Thu=\nTue=09:00-17:00\nWed=\n");
    }

    // Working hours as a user may write them by hand: a day's commas
    // unquoted, the switch in other words than the program's.
    void workingHoursWrittenByHand_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("days");
        // Seven empty days, index 0 for Monday and 6 for Sunday.
        const QStringList none(7);
        QStringList twoSpans = none;
        twoSpans[0] = QStringLiteral("09:00-12:30,13:30-17:30");
        // An unquoted line with commas is still read back as one day's text, not split.
        QTest::newRow("unquoted commas") << QByteArray("Enabled=true\nMon=09:00-12:30,13:30-17:30\n")
                                         << true << twoSpans;
        // "1" and "true" read as on; "yes" is off.
        QTest::newRow("one as true") << QByteArray("Enabled=1\n") << true << none;
        QTest::newRow("any other word is off") << QByteArray("Enabled=yes\n") << false << none;
        QStringList unreadable = none;
        unreadable[6] = QStringLiteral("nine to five");
        // Reading does not check the spans; any text is returned unchanged.
        QTest::newRow("unreadable text handed on as it is")
            << QByteArray("Enabled=false\nSun=nine to five\n") << false << unreadable;
    }

    // Writes the section straight into the file, without Settings, then reads it back through
    // Settings.
    void workingHoursWrittenByHand()
    {
        QFETCH(QByteArray, section);
        QFETCH(bool, enabled);
        QFETCH(QStringList, days);
        // The folder must be made again, since init removed it.
        QVERIFY(QDir().mkpath(QFileInfo(Settings::filePath()).absolutePath()));
        QFile file(Settings::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[WorkingHours]\n" + section);
        file.close();
        QCOMPARE(Settings::workingHoursEnabled(), enabled);
        QCOMPARE(Settings::workingDays(), days);
    }

    // After the write and the read-back, the file must match the row byte for byte. Any extra
    // section, key or change in quoting fails the row.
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
        // From these rows, 1 to 1440 minutes are kept; zero, negative, over 1440 and non-numeric
        // values fall back to 5.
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

    // Makes the settings file's own path a folder. The write then fails with the system's reason,
    // and notWrittenText puts that reason after the file's path.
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
