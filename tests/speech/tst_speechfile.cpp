/*
 * Tests SpeechFile, which names, tags and makes spoken wave files. Pure tests check BaseName,
 * NewPath against real files in a temporary folder, and that ToTags and FromTags round-trip. Other
 * tests call the real synthesiser with the "gmw/en" voice, then read the result back through
 * WaveFile::Read and SpeechFile::Read. Main comes from PARLOWEN_TEST_MAIN, which points
 * XDG_DATA_HOME at a fresh temporary folder before any test runs.
 */
#include "sound/wavefile.h"
#include "speech/speechfile.h"
#include "speech/speechsynthesizer.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Root mean square of the samples. An empty vector gives 0 rather than dividing by zero; {0.5,
// -0.5} gives sqrt(0.5 / 2) = 0.5.
double rms(const std::vector<float> &samples)
{
    double sum = 0;
    for (const float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// Creates an empty file, or truncates an existing one, and reports whether it could be opened for
// writing; QFile closes it on return.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

// Speech files: their names, their tags and their making by real synthesis.
class TestSpeechFile : public QObject
{
    Q_OBJECT

private slots:
    void baseNameFromEventName_data()
    {
        QTest::addColumn<QString>("eventName");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("plain") << "Drink water" << "Drink water";
        QTest::newRow("separators") << "a/b\\c" << "a_b_c";
        // Each of ? * : < > | " becomes an underscore, while the spaces between them are kept.
        QTest::newRow("refused elsewhere") << "what? *now*: <x> | \"y\"" << "what_ _now__ _x_ _ _y_";
        QTest::newRow("control characters") << "tab\there\nnow" << "tab_here_now";
        QTest::newRow("no hidden file") << ".profile" << "_profile";
        // A name made only of dots is expected to give the same fallback, "speech", as an empty or
        // blank name.
        QTest::newRow("dot dot") << ".." << "speech";
        QTest::newRow("blanks around") << "  Tea  " << "Tea";
        QTest::newRow("empty") << "" << "speech";
        QTest::newRow("only blanks") << "   " << "speech";
        QTest::newRow("accents kept") << QString::fromUtf8("Thé à 5 h") << QString::fromUtf8("Thé à 5 h");
        // Names are expected to be cut to 100 characters.
        QTest::newRow("long cut") << QString(300, u'x') << QString(100, u'x');
    }

    void baseNameFromEventName()
    {
        QFETCH(QString, eventName);
        QFETCH(QString, baseName);
        QCOMPARE(SpeechFile::BaseName(eventName), baseName);
    }

    void aLongNameIsNotCutInsideACharacter()
    {
        // 99 characters, then one outside the basic plane (two UTF-16 units).
        const QString name = QString(99, u'x') + QString::fromUcs4(U"\U0001F600") + u'y';
        // Cutting at 100 UTF-16 units would split the surrogate pair, so the whole emoji is
        // expected to go, along with the "y" after it.
        const QString base = SpeechFile::BaseName(name);
        QCOMPARE(base, QString(99, u'x'));
    }

    void newPathNeverTakesAnotherFile()
    {
        QTemporaryDir dir;
        const QString d = dir.path();
        // Full path of a file name inside the temporary folder.
        const auto at = [&](const char *name) { return QDir(d).filePath(QString::fromLatin1(name)); };
        QCOMPARE(SpeechFile::NewPath(d, "Tea"), at("Tea.wav"));
        QVERIFY(touch(at("Tea.wav")));
        QCOMPARE(SpeechFile::NewPath(d, "Tea"), at("Tea-2.wav"));
        QVERIFY(touch(at("Tea-2.wav")));
        // A dangling symbolic link counts as taken, so the next free name is "Tea-4.wav" and not
        // "Tea-3.wav".
        QVERIFY(QFile::link(at("nowhere"), at("Tea-3.wav"))); // a dangling link is there too
        QCOMPARE(SpeechFile::NewPath(d, "Tea"), at("Tea-4.wav"));
        // The caller's own file is the one that may be replaced.
        QCOMPARE(SpeechFile::NewPath(d, "Tea", at("Tea-2.wav")), at("Tea-2.wav"));
        // A path that is not one of the candidate names gives no exemption, so the result stays
        // "Tea-4.wav".
        QCOMPARE(SpeechFile::NewPath(d, "Tea", at("Other.wav")), at("Tea-4.wav"));
        // A gap is filled first.
        QVERIFY(QFile::remove(at("Tea.wav")));
        // The lowest free name wins, even over the caller's own file.
        QCOMPARE(SpeechFile::NewPath(d, "Tea", at("Tea-2.wav")), at("Tea.wav"));
    }

    void directoryIsInTheUserDataFolder()
    {
        const QString directory = SpeechFile::Directory();
        // XDG_DATA_HOME is the temporary folder set by main, and the expected path ends in a
        // slash.
        QCOMPARE(directory, qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/parlowen/speech/"));
        // The test never creates the folder itself, so Directory() is expected to make it.
        QVERIFY(QFileInfo(directory).isDir());
    }

    void tagsTellSpeechFromOtherFiles()
    {
        const SpeechFile::Speech speech{QStringLiteral("Stand up."), QStringLiteral("gmw/en-US")};
        const std::optional<SpeechFile::Speech> back = SpeechFile::FromTags(SpeechFile::ToTags(speech));
        QVERIFY(back);
        QCOMPARE(back->text, speech.text);
        QCOMPARE(back->voice, speech.voice);
        // Tags that ToTags did not write, and an empty tag list, both give no speech.
        QVERIFY(!SpeechFile::FromTags({QStringLiteral("a comment"), QStringLiteral("Some editor")}));
        QVERIFY(!SpeechFile::FromTags({}));
    }

    void makesASpokenFileThatKeepsItsText()
    {
        QTemporaryDir dir;
        const QString text = QStringLiteral("Time to stand up, stretch your legs and drink some water.");
        const SpeechFile::Speech speech{text, QStringLiteral("gmw/en")};
        const QString normal = dir.filePath("normal.wav");
        const QString fast = dir.filePath("fast.wav");
        QString error;
        // A default-constructed stop token can never be stopped; on failure the error text is
        // printed.
        QVERIFY2(SpeechFile::Make(normal, speech, 175, {}, &error), qPrintable(error));
        QVERIFY2(SpeechFile::Make(fast, speech, 350, {}, &error), qPrintable(error));

        const std::optional<WaveData> wave = WaveFile::Read(normal);
        QVERIFY(wave);
        QCOMPARE(wave->channels, 1);
        QVERIFY(wave->sampleRate >= 8000);
        // Eleven words at 175 a minute: a few seconds, and clearly heard.
        const auto ms = wave->duration().count();
        // Eleven words at 175 a minute last about 3.8 s, which sits well inside the 2 to 7 s
        // range.
        QVERIFY2(ms > 2000 && ms < 7000, qPrintable(QString::number(ms)));
        // An RMS above 0.02 rules out a file that is silent or nearly so.
        QVERIFY(rms(wave->samples) > 0.02);
        // Twice the speed, about half as long.
        const std::optional<WaveData> quick = WaveFile::Read(fast);
        QVERIFY(quick);
        const double ratio = double(quick->duration().count()) / double(ms);
        // Double the rate ideally gives 0.5. The range allows for parts of the sound, such as
        // pauses, that do not shrink with the rate.
        QVERIFY2(ratio > 0.4 && ratio < 0.62, qPrintable(QString::number(ratio)));

        // The text and voice come back from the tags that Make wrote into the file.
        const std::optional<SpeechFile::Speech> back = SpeechFile::Read(normal);
        QVERIFY(back);
        QCOMPARE(back->text, text);
        QCOMPARE(back->voice, speech.voice);
    }

    void aFailedMakingWritesNothing_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("unknown voice") << "no-such-voice" << false;
        // A token stopped before Make starts.
        QTest::newRow("stopped") << "gmw/en" << true;
    }

    void aFailedMakingWritesNothing()
    {
        QFETCH(QString, voice);
        QFETCH(bool, stopped);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.wav");
        std::stop_source stop;
        if (stopped)
            stop.request_stop();
        // The placeholder shows whether Make overwrote the error. An unknown voice must set a
        // message, while a stop must leave the error empty.
        QString error = QStringLiteral("unset");
        QVERIFY(!SpeechFile::Make(path, {QStringLiteral("Hello there."), voice}, 175, stop.get_token(), &error));
        QCOMPARE(error.isEmpty(), stopped);
        // Either way, no file is expected at the path.
        QVERIFY(!QFile::exists(path));
    }
};

PARLOWEN_TEST_MAIN(TestSpeechFile)
#include "tst_speechfile.moc"
