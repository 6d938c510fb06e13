/*
 * Checks ScheduleFile's loading, wave-path resolution and saving against fixture files, special
 * files and tables built in the test. Rows are compared as one text each through describe, and
 * makeRow and fill build tables from that same text. Expectations therefore read as
 * name|image|wave|start in|interval|repetition|length. Loads use the data folder, with "/prog/" as
 * the folder for relative wave names. Saves go to temporary folders and are checked byte for byte,
 * including what stays on disk when a save is refused or fails. FailingDevice simulates a full
 * disk, and loadWithin5s turns a load that blocks into a failure instead of a hang.
 */
#include "files/schedulefile.h"
#include "schedule/eventtable.h"
#include "nonregularfiles.h"
#include "testmain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <unistd.h>

namespace {

// The folder list for relative wave names. A name not found elsewhere gets this prefix, so
// "bell.wav" becomes "/prog/bell.wav".
const QStringList ProgramDir{QStringLiteral("/prog/")};

// A row as one text, for readable comparisons:
// name|image|wave|start in|interval|repetition|length
QString describe(const EventRow &row)
{
    // The image comes second, as a number, and cells 1 to 5 follow it. Cell 0 is the name.
    QStringList parts{row.cells[0], QString::number(row.image)};
    for (int c = 1; c < 6; ++c)
        parts << row.cells[c];
    return parts.join(u'|');
}

QStringList describe(const QList<EventRow> &rows)
{
    QStringList out;
    for (const EventRow &row : rows)
        out << describe(row);
    return out;
}

// The inverse of describe. The text must have seven "|"-separated parts, because every part is
// read with at().
EventRow makeRow(const QString &description)
{
    const QStringList parts = description.split(u'|');
    EventRow row;
    row.cells[0] = parts.at(0);
    row.image = parts.at(1).toInt();
    for (int c = 1; c < 6; ++c)
        row.cells[c] = parts.at(c + 1);
    return row;
}

void fill(EventTable &table, const QStringList &rows)
{
    QList<EventRow> list;
    for (const QString &row : rows)
        list << makeRow(row);
    // insertAtTop keeps the list's order, so the first text becomes the top row. A second fill
    // puts its rows above the earlier ones, which is why savesAndLoadsBack expects "Thé" first.
    table.insertAtTop(list);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // Gives a marker instead of empty bytes, so an unreadable file never compares equal to an
    // empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Passes the first `budget` bytes on to the file, then fails as a full disk
// would.
class FailingDevice : public QIODevice
{
public:
    // Opens itself write-only at once, because QIODevice::write refuses a closed device. passedOn
    // belongs to the caller and adds up every byte handed on to target.
    FailingDevice(QIODevice &target, qint64 budget, qint64 *passedOn)
        : m_target(target)
        , m_budget(budget)
        , m_passedOn(passedOn)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    // Reading is never used.
    qint64 readData(char *, qint64) override { return -1; }
    // Passes on as much of each piece as the budget allows. Example with a budget of 100000 and
    // pieces of 60000: the first piece passes whole; the second passes 40000, returns 40000 and
    // sets the error; every later piece returns -1.
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 allowed = std::min(size, m_budget);
        // A short write on the real file is reported as a failure, and the budget and count are
        // left as they were.
        if (allowed > 0 && m_target.write(data, allowed) != allowed)
            return -1;
        m_budget -= allowed;
        *m_passedOn += allowed;
        if (allowed < size)
            setErrorString(QStringLiteral("No space left on device"));
        // A partial piece reports what passed. Only a piece with no budget left returns -1, and
        // that is when the writer sees the error.
        return allowed == 0 ? -1 : allowed;
    }

private:
    QIODevice &m_target;
    qint64 m_budget;
    qint64 *m_passedOn;
};

// Loads `path` on a thread of its own, and fails the test at once, rather
// than hanging it, when the load does not come back within five seconds. A
// named pipe that holds the load up is opened for writing, to let it go.
ScheduleFile::LoadResult loadWithin5s(const QString &path)
{
    // launch::async runs the load on its own thread. The destructor of this future waits for that
    // thread, so a load that never returns cannot simply be abandoned.
    auto load = std::async(std::launch::async, [path] { return ScheduleFile::Load(path, {}); });
    if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Opening a FIFO write-only and nonblocking succeeds only while a reader has it open. It
        // thus frees a blocked reader, and for other kinds of file it just fails.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // Still no result after another five seconds: the thread cannot be joined, so the whole
        // process stops.
        if (writer < 0 || load.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
            qFatal("loading %s did not come back", qPrintable(path));
        ::close(writer);
        // The load finished only after a writer appeared, so the open waited, and the row fails.
        QTest::qFail(qPrintable("loading " + path + " waited for a writer"), __FILE__, __LINE__);
    }
    return load.get();
}

// Top row first, as loads return them. writesTheLayoutByteForByte shows the file stores the bottom
// row first.
const QStringList ThreeRows{
    "R1|0|/snd/one.wav|00:12:30|01:00:00|50*|00:05:00",
    "R2|1|/snd/two.wav|00:59:59|01:00:00|2*|00:00:06",
    "R3|0|/snd/three.wav|00:10:00|00:10:00|3*|00:00:09",
};

} // namespace

class TestScheduleFile : public QObject
{
    Q_OBJECT

private slots:
    // Set once for the whole suite: relative names such as "here.wav" are looked for in m_cwd.
    void initTestCase()
    {
        // Relative wave names are looked for in the current folder first.
        QVERIFY(m_cwd.isValid());
        QVERIFY(QDir::setCurrent(m_cwd.path()));
    }

    // "complete" is false where a bad record stopped the load. Because the file is read bottom-up,
    // the rows kept are the lower ones, such as ThreeRows.mid(1) for R2 and R3.
    void loadsFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("empty") << "empty.sked" << true << QStringList();
        QTest::newRow("CR LF, read bottom-up") << "crlf.sked" << true << ThreeRows;
        QTest::newRow("LF") << "lf.sked" << true << ThreeRows;
        QTest::newRow("no final line end") << "no-final-line-end.sked" << true << ThreeRows;
        QTest::newRow("bad third record keeps two")
            << "bad-third-record.sked" << false << ThreeRows.mid(1);
        QTest::newRow("blank line between records") << "blank-line.sked" << false
                                                    << ThreeRows.mid(2);
        // A line break where a TAB is due ends the record as a bad one,
        // before it takes the next record's fields; at the very end of the
        // file it ends the last record, whose missing fields read empty.
        QTest::newRow("record cut short before the next")
            << "short-record.sked" << false << ThreeRows.mid(1);
        QTest::newRow("last record cut short by its line end")
            << "short-last-record.sked" << true
            << QStringList{"R1|0|/snd/one.wav|00:12:30|||"} + ThreeRows.mid(1);
        // The 300-byte name spills into the fields after it.
        QTest::newRow("300-byte field")
            << "field-300-bytes.sked" << true
            << QStringList{QString(254, u'N') + "|0|/prog/0|/snd/long.wav|00:00:10|00:01:00|1*\t00:00:01"};
        // Each field on its own: valid UTF-8 stays UTF-8, anything else is
        // read as Windows-1252.
        QTest::newRow("Windows-1252 beside UTF-8")
            << "windows-1252.sked" << true
            << QStringList{QString::fromUtf8("Café € break|0|/snd/café.wav|00:00:10|00:01:00|1*|00:00:01"),
                           QString::fromUtf8("Thé €|0|/snd/tea.wav|00:00:10|00:01:00|1*|00:00:01")};
        // Loading keeps odd values as read: a time cut short, an image of 2, a count without "*"
        // and a network path. Only the relative "bell.wav" gets the program folder.
        QTest::newRow("odd values")
            << "odd-values.sked" << true
            << QStringList{"Cut short|1|/snd/cut.wav|00:00:|||",
                           "Share|0|\\\\server\\snd\\gong.wav|00:00:10|00:01:00|5|00:01:00*",
                           "Bell|2|/prog/bell.wav|00:00:10|00:01:00|50*|00:00:40"};
    }

    void loadsFiles()
    {
        QFETCH(QString, file);
        QFETCH(bool, complete);
        QFETCH(QStringList, rows);
        const ScheduleFile::LoadResult result =
            ScheduleFile::Load(QStringLiteral(PARLOWEN_TEST_DATA_DIR "/") + file, ProgramDir);
        QCOMPARE(describe(result.rows), rows);
        QCOMPARE(result.complete, complete);
    }

    // A missing file in an existing folder is created, zero bytes long, and reads as a complete,
    // empty schedule.
    void missingFileIsCreatedEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("new.sked");
        const ScheduleFile::LoadResult result = ScheduleFile::Load(path, ProgramDir);
        QVERIFY(result.complete);
        QVERIFY(result.rows.isEmpty());
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    // Only a regular file is read, and opening never waits: anything else
    // reads as a file that cannot be read, at once. A file larger than a
    // schedule can be is refused unread.
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refused");
        QTest::newRow("named pipe without a writer") << "named pipe" << false;
        QTest::newRow("endless device") << "/dev/zero" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("socket") << "socket" << false;
        QTest::newRow("larger than a schedule can be") << "too large" << true;
        // Read, and found to hold no record.
        QTest::newRow("just as large as a schedule can be") << "largest size" << false;
    }

    void onlyRegularFilesAreRead()
    {
        QFETCH(QString, kind);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        // MakeSpecial returns the path to load; for "/dev/zero" that is the device itself, so
        // nothing is made in the folder.
        const QString path = MakeSpecial(kind, dir.filePath("special.sked"));
        QVERIFY(!path.isEmpty());
        // Loaded through loadWithin5s, so a kind whose open blocks fails the row instead of
        // hanging the run.
        const ScheduleFile::LoadResult result = loadWithin5s(path);
        QVERIFY(!result.complete);
        QVERIFY(result.rows.isEmpty());
        // Only the oversized file gets a problem text. The others read as unreadable, with no
        // explanation.
        QCOMPARE(result.problem, refused ? QStringLiteral("%1 is larger than 64 MiB, far more than "
                                                          "any schedule takes: it was not read.")
                                               .arg(path)
                                         : QString());
        // The load neither removed the special file nor created anything beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 kind == "/dev/zero" ? QStringList() : QStringList{"special.sked"});
    }

    void unreadablePathIsIncomplete_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("folder that does not exist") << "missing/a.sked";
        QTest::newRow("a folder") << "folder";
    }

    void unreadablePathIsIncomplete()
    {
        QFETCH(QString, relativePath);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        const ScheduleFile::LoadResult result =
            ScheduleFile::Load(dir.filePath(relativePath), ProgramDir);
        QVERIFY(!result.complete);
        QVERIFY(result.rows.isEmpty());
        // The missing folder is not created for the new file; a file is created only in a folder
        // that exists.
        QVERIFY(!QFile::exists(dir.filePath("missing")));
    }

    void resolvesWavePaths_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("path");
        // Lookup order, traced: "mine.wav" is absent from the current folder but present in the
        // first folder, so it gets that prefix. "here.wav" exists in the current folder and stays
        // as written.
        QTest::newRow("relative, not here") << "bell.wav" << "/prog/bell.wav";
        QTest::newRow("relative in a subfolder") << "samples/a.wav" << "/prog/samples/a.wav";
        QTest::newRow("relative, exists here") << "here.wav" << "here.wav";
        QTest::newRow("relative, in the first folder") << "mine.wav" << "<first>mine.wav";
        QTest::newRow("absolute") << "/snd/a.wav" << "/snd/a.wav";
        QTest::newRow("network path") << "\\\\srv\\a.wav" << "\\\\srv\\a.wav";
        // A backslash as the second character, or a leading double backslash, counts as a complete
        // path. A drive-letter path does not, and gets the prefix.
        QTest::newRow("backslash second") << "C\\a.wav" << "C\\a.wav";
        QTest::newRow("drive letter") << "C:\\a.wav" << "/prog/C:\\a.wav";
        QTest::newRow("one character") << "a" << "/prog/a";
        QTest::newRow("empty") << "" << "/prog/";
        // A name that leads nowhere is not made too long to be saved again.
        QTest::newRow("relative, just fits once completed")
            << QString(244, u'b') + ".wav" << "/prog/" + QString(244, u'b') + ".wav";
        QTest::newRow("relative, too long once completed")
            << QString(245, u'b') + ".wav" << QString(245, u'b') + ".wav";
    }

    void resolvesWavePaths()
    {
        QFETCH(QString, field);
        QFETCH(QString, path);
        QTemporaryDir first;
        const QString firstDir = first.path() + u'/';
        // Opening for writing creates each file empty, which is all these rows need.
        for (const QString &name : {QStringLiteral("here.wav"), firstDir + "mine.wav"}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // In the expectation, <first> stands for the temporary first folder, whose path is known
        // only at run time.
        QCOMPARE(ScheduleFile::ResolveWavePath(field, {firstDir, QStringLiteral("/prog/")}),
                 QString(path).replace(QStringLiteral("<first>"), firstDir));
    }

    // A short relative wave name in a folder whose path is long: where no
    // file is, the name stays as read and the schedule is saved back byte
    // for byte; where the file is, the load stops there and says why.
    void longCompletedWavePaths_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("no file there") << false;
        QTest::newRow("the file there") << true;
    }

    void longCompletedWavePaths()
    {
        QFETCH(bool, fileThere);
        QTemporaryDir dir;
        QString folder = dir.path();
        // Grows the folder path to at least 100 characters. With "/" and the 184-byte wave name,
        // the completed path then passes 254 bytes, as checked below.
        while (folder.size() < 100)
            folder += "/" + QString(20, u'f');
        QVERIFY(QDir().mkpath(folder));
        const QString wave = QString(180, u'w') + ".wav";
        if (fileThere) {
            QFile file(folder + '/' + wave);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The fixture's three records plus one more, in the file's layout: KQ10000, then the seven
        // fields separated by TABs, ending with CR LF. It comes last in the file, so it is the top
        // row once loaded.
        const QByteArray saved = contents(QStringLiteral(PARLOWEN_TEST_DATA_DIR "/crlf.sked"))
                                 + "KQ10000\tFar\t0\t" + wave.toUtf8()
                                 + "\t00:00:10\t00:01:00\t1*\t00:00:01\r\n";
        const QString path = dir.filePath("far.sked");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(saved);
        }
        // Only this folder is searched, so the wave's completion is folder/wave, which is too long
        // for a field when the file is there.
        const ScheduleFile::LoadResult loaded = ScheduleFile::Load(path, {folder + '/'});
        const qsizetype completed = (folder + '/' + wave).toUtf8().size();
        QVERIFY(completed > 254);
        if (fileThere) {
            QVERIFY(!loaded.complete);
            QCOMPARE(describe(loaded.rows), ThreeRows);
            QCOMPARE(loaded.problem, QStringLiteral("The field \"Wave file\" of the event \"Far\" is %1 "
                                                    "bytes long; a schedule file holds at most 254 "
                                                    "bytes in a field.")
                                         .arg(completed));
            return;
        }
        QVERIFY(loaded.complete);
        // With no file there, the name is kept as read, so saving writes the same bytes back.
        QCOMPARE(loaded.rows.first().cells[EventTable::WaveFile], wave);
        EventTable table;
        table.insertAtTop(loaded.rows);
        const ScheduleFile::SaveResult result = ScheduleFile::Save(table, path);
        QVERIFY2(result.saved, qPrintable(result.error));
        QCOMPARE(contents(path), saved);
    }

    // Bytes traced: the bottom row is written first, each record as KQ10000 and seven
    // TAB-separated fields ending in CR LF. Text is UTF-8 (é as C3 A9), empty fields stay empty,
    // and images 0 and 1 are written as they are while image 2 goes out as 0.
    void writesTheLayoutByteForByte()
    {
        EventTable table;
        fill(table, {"Tea|0|/snd/tea.wav|00:12:30|01:00:00|3*|00:00:12",
                     "Thé vert|1|/snd/thé.wav|00:00:00|00:30:00|4|00:02:00*",
                     "Odd|2|/snd/odd.wav|||0*|"});
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(ScheduleFile::Write(table, buffer));
        QCOMPARE(buffer.data(),
                 QByteArray("KQ10000\tOdd\t0\t/snd/odd.wav\t\t\t0*\t\r\n"
                            "KQ10000\tTh\xc3\xa9 vert\t1\t/snd/th\xc3\xa9.wav\t00:00:00\t00:30:00\t4\t00:02:00*\r\n"
                            "KQ10000\tTea\t0\t/snd/tea.wav\t00:12:30\t01:00:00\t3*\t00:00:12\r\n"));
    }

    void savesAndLoadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("round.sked");
        EventTable table;
        fill(table, ThreeRows);
        // The second fill puts "Thé" above ThreeRows.
        fill(table, {"Thé|2|/snd/thé.wav|00:00:01|00:01:00|1|00:00:05*"});

        const ScheduleFile::SaveResult saved = ScheduleFile::Save(table, path);
        QVERIFY2(saved.saved, qPrintable(saved.error));
        const ScheduleFile::LoadResult loaded = ScheduleFile::Load(path, ProgramDir);
        QVERIFY(loaded.complete);
        // Image index 2 goes out as "0" and so comes back enabled.
        QCOMPARE(describe(loaded.rows),
                 QStringList{"Thé|0|/snd/thé.wav|00:00:01|00:01:00|1|00:00:05*"} + ThreeRows);
    }

    // Fields as long as a field holds are written and read back whole,
    // counted in UTF-8 bytes; one more byte anywhere and nothing is written.
    void fieldsUpToTheLimitRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("full.sked");
        EventTable table;
        // 127 two-byte characters, a 254-byte path, a 254-digit count.
        EventRow row = makeRow("x|0|x|00:00:01|00:01:00|1*|00:00:02");
        row.cells[EventTable::EventName] = QString(127, u'\u00e9');
        // 1 + 249 + 4 = 254 bytes.
        row.cells[EventTable::WaveFile] = u'/' + QString(249, u'w') + ".wav";
        // 253 nines and "*" make 254 bytes.
        row.cells[EventTable::Repetition] = QString(253, u'9') + u'*';
        table.insertAtTop(QList<EventRow>{row, makeRow(ThreeRows[0])});
        const ScheduleFile::SaveResult saved = ScheduleFile::Save(table, path);
        QVERIFY2(saved.saved, qPrintable(saved.error));
        const ScheduleFile::LoadResult loaded = ScheduleFile::Load(path, ProgramDir);
        QVERIFY(loaded.complete);
        // Whole rows are compared, images included, so both rows must come back unchanged.
        QCOMPARE(loaded.rows, (QList<EventRow>{row, makeRow(ThreeRows[0])}));
    }

    void unstorableFieldWritesNothing_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString tea = QStringLiteral("The field \"%1\" of the event \"Tea\" ");
        const QString tooLong = QStringLiteral("is %1 bytes long; a schedule file holds at most 254 bytes in a field.");
        const QString separator = QStringLiteral("holds a TAB or a line break, which a schedule file cannot store.");
        // Sizes worked out: "/" + 250 w's + ".wav" is 255 bytes, and 128 é's at two bytes each are
        // 256.
        QTest::newRow("255-byte wave path")
            << int(EventTable::WaveFile) << u'/' + QString(250, u'w') + ".wav"
            << tea.arg("Wave file") + tooLong.arg(255);
        QTest::newRow("wave path of 128 two-byte characters")
            << int(EventTable::WaveFile) << QString(128, u'\u00e9')
            << tea.arg("Wave file") + tooLong.arg(256);
        QTest::newRow("long count") << int(EventTable::Repetition) << QString(300, u'9')
                                    << tea.arg("Repetition") + tooLong.arg(300);
        // A name too long to quote is shown as its first 40 characters followed by "...".
        QTest::newRow("long name, shown in part")
            << int(EventTable::EventName) << QString(255, u'N')
            << QStringLiteral("The field \"Event Name\" of the event \"%1...\" ").arg(QString(40, u'N'))
                   + tooLong.arg(255);
        QTest::newRow("TAB in a name") << int(EventTable::EventName) << "Tea\tbreak"
                                       << QStringLiteral("The field \"Event Name\" of the event \"Tea\tbreak\" ") + separator;
        QTest::newRow("line break in a path") << int(EventTable::WaveFile) << "/snd/a\nb.wav"
                                              << tea.arg("Wave file") + separator;
    }

    void unstorableFieldWritesNothing()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.sked");
        const QByteArray old = contents(QStringLiteral(PARLOWEN_TEST_DATA_DIR "/crlf.sked"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        EventTable table;
        fill(table, ThreeRows);
        fill(table, {"Tea|0|/snd/tea.wav|00:12:30|01:00:00|3*|00:00:12"});
        table.setText(0, column, text);
        bool asked = false;
        // The fourth argument runs just before the old file would be replaced. asked stays false
        // because a field that cannot be stored stops the save earlier.
        const ScheduleFile::SaveResult result = ScheduleFile::Save(table, path, {}, [&] {
            asked = true;
            return QString();
        });
        QVERIFY(!result.saved);
        QCOMPARE(result.error, message);
        QVERIFY(!asked);
        QCOMPARE(contents(path), old);
        // No temporary file is left beside the kept one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.sked"});
    }

    // The last step before the new file replaces the old one may still stop
    // it; the old file then stays as it was.
    void beforeReplaceCanStopTheSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.sked");
        const QByteArray old = contents(QStringLiteral(PARLOWEN_TEST_DATA_DIR "/crlf.sked"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        EventTable table;
        fill(table, {"Tea|0|/snd/tea.wav|00:12:30|01:00:00|3*|00:00:12"});
        QByteArray seenThen;
        // The callback still sees the old file in place. Its non-empty return becomes the save's
        // error and stops the replacement.
        const ScheduleFile::SaveResult result = ScheduleFile::Save(table, path, {}, [&] {
            seenThen = contents(path);
            return QStringLiteral("not now");
        });
        QVERIFY(!result.saved);
        QCOMPARE(result.error, QStringLiteral("not now"));
        QCOMPARE(seenThen, old);
        QCOMPARE(contents(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.sked"});
    }

    void saveToAnUnwritablePathFails_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("folder that does not exist") << "missing/a.sked";
        QTest::newRow("a folder") << "folder";
    }

    void saveToAnUnwritablePathFails()
    {
        QFETCH(QString, relativePath);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        EventTable table;
        fill(table, ThreeRows);
        const ScheduleFile::SaveResult result = ScheduleFile::Save(table, dir.filePath(relativePath));
        QVERIFY(!result.saved);
        QVERIFY(!result.error.isEmpty());
        // Nothing was created: neither the missing folder nor anything inside the existing one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"folder"});
        QVERIFY(QDir(dir.filePath("folder")).isEmpty());
    }

    void failedWriteLeavesTheOldFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.sked");
        const QByteArray old = contents(QStringLiteral(PARLOWEN_TEST_DATA_DIR "/crlf.sked"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        // Enough rows that the writer hands over several pieces and the
        // fault strikes after the first has reached the file.
        EventTable table;
        QStringList rows;
        // Each record here is over 60 bytes, so 3000 of them take well over the 100000-byte
        // budget.
        for (int i = 0; i < 3000; ++i)
            rows << QStringLiteral("Event %1|0|/snd/event.wav|00:00:10|00:01:00|1*|00:00:02").arg(i);
        fill(table, rows);

        qint64 passedOn = 0;
        const ScheduleFile::SaveResult result =
            ScheduleFile::Save(table, path, [&](QIODevice &file) {
                // The third argument wraps the device the save writes to, so every byte passes
                // through FailingDevice first.
                return std::make_unique<FailingDevice>(file, 100000, &passedOn);
            });
        QVERIFY(!result.saved);
        QCOMPARE(result.error, QStringLiteral("No space left on device"));
        QCOMPARE(contents(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.sked"});
        // Exactly the budget reached the device, yet the file at path is still the old one, so the
        // save wrote somewhere other than the final path.
        QCOMPARE(passedOn, 100000);
    }

    void sampleScheduleNamesItsSounds()
    {
        const QString samples = QStringLiteral(PARLOWEN_SAMPLES_DIR "/");
        // Its own folder is the only program folder, so each wave resolves to a file beside the
        // schedule.
        const ScheduleFile::LoadResult result = ScheduleFile::Load(samples + "default.sked", {samples});
        QVERIFY(result.complete);
        QCOMPARE(result.rows.size(), 2);
        for (const EventRow &row : result.rows) {
            QVERIFY(row.cells[EventTable::WaveFile].startsWith(samples));
            const QByteArray wave = contents(row.cells[EventTable::WaveFile]);
            // RIFF WAVE, PCM, mono, 16 bits, and short.
            QCOMPARE(wave.left(4), "RIFF");
            QCOMPARE(wave.mid(8, 8), "WAVEfmt ");
            // At offset 20, the format tag and the channel count, two little-endian 16-bit values;
            // at offset 34, the bits per sample.
            QCOMPARE(wave.mid(20, 4), QByteArray("\x01\x00\x01\x00", 4));
            QCOMPARE(wave.mid(34, 2), QByteArray("\x10\x00", 2));
            QVERIFY(wave.size() < 200 * 1024);
            // It speaks soon after Start.
            QVERIFY(row.cells[EventTable::StartIn] <= QStringLiteral("00:00:30"));
        }
    }

private:
    // Lives as long as the suite, so the current folder stays valid through every test.
    QTemporaryDir m_cwd;
};

PARLOWEN_TEST_MAIN(TestScheduleFile)
#include "tst_schedulefile.moc"
