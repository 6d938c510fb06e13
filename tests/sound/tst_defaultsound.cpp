/*
 * Tests WriteDefaultSoundFile, which returns an empty string when it succeeds and a message when
 * it cannot write. It writes the program's chime where no file is, leaves a file that is already
 * there untouched, and names the path in its message when the folder does not exist. Each case
 * uses a temporary folder of its own.
 */
#include "sound/defaultsound.h"
#include "sound/wavefile.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>

class TestDefaultSound : public QObject
{
    Q_OBJECT

private slots:
    void writesTheChimeWhereNoSoundIs()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("Default.wav");
        // An empty string is the success result; if a message comes back, QCOMPARE prints it.
        QCOMPARE(WriteDefaultSoundFile(path), QString());
        // The program's own chime, not an empty take.
        const std::optional<WaveData> chime = WaveFile::Read(path);
        QVERIFY(chime);
        // Frames and rate are compared with DefaultSound(), so an empty or silent file of the
        // right kind would not pass.
        QCOMPARE(chime->frames(), DefaultSound()->frames());
        QCOMPARE(chime->sampleRate, DefaultSound()->sampleRate);
    }

    void neverReplacesTheUsersFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("Default.wav");
        // Not even a valid wave, so the check also shows that a broken file of the user's is kept,
        // not repaired.
        const QByteArray mine = "RIFF mine";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(mine);
        }
        QCOMPARE(WriteDefaultSoundFile(path), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), mine);
    }

    void saysWhyItCouldNotWrite()
    {
        const QString path = QStringLiteral("/nonexistent-folder/Default.wav");
        const QString problem = WriteDefaultSoundFile(path);
        // Only the prefix is fixed; the reason after the colon comes from the system.
        QVERIFY2(problem.startsWith(path + QStringLiteral(" could not be written: ")),
                 qPrintable(problem));
    }
};

PARLOWEN_TEST_MAIN(TestDefaultSound)
#include "tst_defaultsound.moc"
