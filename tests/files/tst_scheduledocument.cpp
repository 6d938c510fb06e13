/*
 * Drives a ScheduleDocument through one step per data row and checks the table, path, modified
 * flag, window title, notices, success flag and disk state afterwards. Each row is a Case.
 * stepsOnTheSchedule copies the fixtures into a temporary folder and the user data folder,
 * prepares the target as Case::disk says, and brings the document to Case::start. It then runs
 * Case::step and compares every expected field after expanding its placeholders with one expand
 * lambda. The helpers state, contents and told turn the disk and a DocumentOutcome into strings,
 * so QCOMPARE can show what differs. init clears the user data folder and the settings file before
 * each row, so no row sees a schedule recorded by another.
 */
#include "files/recoveryfiles.h"
#include "files/scheduledocument.h"
#include "files/schedulefile.h"
#include "files/schedulepaths.h"
#include "platform/settings.h"
#include "platform/userdatadirectory.h"
#include "eventnames.h"
#include "smallfilesystem.h"
#include "nonregularfiles.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fixed time for keepUnsavedChanges, so the name of the kept file is known in advance and the
// keep row can read that file back.
const QDateTime KeptAt(QDate(2024, 5, 6), QTime(7, 8, 9));

// Returns the whole file as bytes, or an empty array when the file cannot be opened. A missing
// file and an empty one therefore look alike here; state is what tells them apart.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What is at a path, as far as a step on the schedule may change it.
QString state(const QString &path)
{
    // lstat rather than stat, so a symbolic link is reported as "not a file" instead of being
    // followed.
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("absent");
    // The FIFO test comes before any read. Opening a named pipe for reading waits for a writer,
    // which would hang the test.
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("named pipe");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("not a file");
    // Large files by their size only.
    if (info.st_size > 1024 * 1024)
        return QStringLiteral("%1 bytes").arg(info.st_size);
    // Hex keeps the text printable in a failed comparison. An empty regular file gives the empty
    // string, which is what the "empty" expectation compares against.
    return QString::fromLatin1(contents(path).toHex());
}

// Lists the outcome's notices in order, each prefixed with its kind, in the same form as
// Case::notices.
QStringList told(const DocumentOutcome &outcome)
{
    QStringList out;
    for (const DocumentNotice &notice : outcome.notices)
        out << (notice.kind == DocumentNotice::Kind::Warning ? "Warning: " : "Information: ") + notice.text;
    return out;
}

// Fills all ColumnCount cells of a new event. The checks look at event names only, so the other
// cells need only be valid.
std::array<QString, EventTable::ColumnCount> newEvent(const QString &name)
{
    return {name, QStringLiteral("tea.wav"), QStringLiteral("00:10:00"), QStringLiteral("00:10:00"),
            QStringLiteral("1"), QStringLiteral("00:00:01*")};
}

// Notice texts as told() renders them, with the kind prefix. The {target} inside NotFound is
// filled in by expand, like every expected text.
const QString Invalid = QStringLiteral("Warning: This File is Invalid");
const QString NotFound = QStringLiteral("Warning: The schedule in use when Parlowen was last "
                                        "closed was not found:\n\n{target}\n\nThe default "
                                        "schedule is opened instead.");
// The path the document takes after New, as the "new" row expects for path and title.
const QString Unnamed = QStringLiteral("{user}/NoName.sked");
// After expansion this is the same path as the week copy made in the test folder, which every
// "week" start loads.
const QString Week = QStringLiteral("{work}/week.sked");
// The event names of the crlf.sked fixture, top row first. ChangedRows has "new" above them
// because addEvent puts a new event at the top, as the "Add" row expects.
const QStringList WeekRows{"R1", "R2", "R3"};
const QStringList ChangedRows{"new", "R1", "R2", "R3"};

// One step on the schedule. In the texts, {work} is the test's folder,
// {user}/ the per-user data folder, {target} the file the step works on.
struct Case
{
    // The state the document starts from: "fresh" as made, "week" with the
    // three events of {work}/week.sked read, "week changed" with an event
    // "new" added to them, "unnamed changed" after New with "new" added,
    // "partly read" with {work}/bad.sked read up to its bad third record.
    QString start{};
    // "new", "open", "save", "save as", "reopen last" (KQ.ini's "LAST"
    // naming the target, "{empty}" for an empty text, none when there is
    // no target), "remember", "keep", or an event command with its rows:
    // "add", "delete 0 2", "toggle 1", "disable 1".
    QString step{};
    // The path the step works on, before expansion; it may contain {work}, {user}/, {ini} or
    // {readonly}.
    QString target{};
    // What is at the target before the step: "week", "bad" (read up to its
    // third record), "named pipe", "too large", "folder", "not UTF-8" (a
    // file named with Latin-1 bytes, the target its decoded name),
    // "read-only" (the week in a read-only file system); nothing otherwise.
    QString disk{};

    // The event names expected in the table afterwards, top row first.
    QStringList rows{};
    // The expected doc.path(), expanded before the comparison; "{target}" stands for the expanded
    // target.
    QString path{};
    bool modified = false;
    QString title{}; // empty: the window keeps the title it has
    // The expected notices, in order, each expanded before it is compared.
    QStringList notices{};
    // Steps that return no outcome are compared against a default DocumentOutcome, so those rows
    // pass only when its succeeded starts true.
    bool succeeded = true;
    // The target afterwards: "as before", "absent", "empty", "not a file",
    // "written" (the table's events), "written, old kept" (and the file as
    // it was beside it, as .bak), "recorded" (as the next start's schedule).
    QString after{};
};

} // namespace

// Lets QTest carry a whole Case as the value of a single column.
Q_DECLARE_METATYPE(Case)

// The rules of the schedule in use, one case a row: the document starts in
// a state, one step runs on a file prepared for real (a named pipe, a
// read-only file system, a name that is not UTF-8...), and the table, the
// path, the modified flag, the title, what the user is told and what is on
// the disk afterwards are compared.
class TestScheduleDocument : public QObject
{
    Q_OBJECT

private slots:
    // Each row starts with no user data folder and no settings file. The settings path is removed
    // both as a file and as a folder, which also clears the folder that the "remember" row puts
    // there.
    void init()
    {
        QDir(UserDataDirectory()).removeRecursively();
        QFile::remove(Settings::filePath());
        QDir(Settings::filePath()).removeRecursively();
    }

    void stepsOnTheSchedule_data()
    {
        QTest::addColumn<Case>("c");
        // The designated initializers leave every field that is not named at its default. A row
        // lists only what differs from: no rows, empty path, modified false, empty title, no
        // notices, succeeded true, and no check of the disk.
        const auto add = [](const char *name, const Case &c) { QTest::newRow(name) << c; };

        // New after a loaded week: the table is empty, path and title are the unnamed path,
        // modified is true, and nothing is written there ("absent").
        add("New: empty, unnamed, unsaved, no file",
            {.start = "week", .step = "new", .target = Unnamed, .path = Unnamed, .modified = true,
             .title = Unnamed, .after = "absent"});

        add("Open a complete file",
            {.start = "unnamed changed", .step = "open", .target = "{work}/other.sked", .disk = "week",
             .rows = WeekRows, .path = "{target}", .title = "{target}", .after = "as before"});
        // The bad file gives only R2 and R3. Path becomes the target, while title and modified
        // keep the values of the unnamed changed start.
        add("Open a file read in part: the title and the flag stay",
            {.start = "unnamed changed", .step = "open", .target = "{work}/other.sked", .disk = "bad",
             .rows = {"R2", "R3"}, .path = "{target}", .modified = true, .title = Unnamed,
             .notices = {Invalid}, .after = "as before"});
        add("Open a new name: a new, empty schedule",
            {.start = "week changed", .step = "open", .target = "{work}/fresh.sked",
             .path = "{target}", .title = "{target}", .after = "empty"});
        add("Open a named pipe: invalid at once",
            {.start = "week", .step = "open", .target = "{work}/pipe.sked", .disk = "named pipe",
             .path = "{target}", .title = Week, .notices = {Invalid}, .after = "as before"});
        add("Open a file too large: refused unread",
            {.start = "week", .step = "open", .target = "{work}/huge.sked", .disk = "too large",
             .path = "{target}", .title = Week,
             .notices = {"Warning: {target} is larger than 64 MiB, far more than any schedule "
                         "takes: it was not read."},
             .after = "as before"});
        // The file on disk is named with the raw Latin-1 byte. Its decoded name, with U+FFFD, is a
        // different path, and "absent" checks that the failed open created nothing under that
        // decoded name.
        add("Open a name decoding changed: the schedule stays",
            {.start = "week", .step = "open", .target = QString("{work}/caf\ufffd.sked"),
             .disk = "not UTF-8", .rows = WeekRows, .path = Week, .title = Week,
             .notices = {"Warning: The file {target} cannot be opened: its name is not valid in the "
                         "system's encoding of file names (UTF-8), so Parlowen would open or make "
                         "another file in its place.\n\nRename the file to open it."},
             .succeeded = false, .after = "absent"});

        add("Save over the file",
            {.start = "week changed", .step = "save", .target = Week, .disk = "week",
             .rows = ChangedRows, .path = Week, .title = Week, .after = "written"});
        // {readonly} expands to the mount point of a SmallFileSystem, which is made read-only
        // after the week file is copied into it.
        add("Save into a read-only file system: the file stays",
            {.start = "week changed", .step = "save", .target = "{readonly}/week.sked",
             .disk = "read-only", .rows = ChangedRows, .path = Week, .modified = true, .title = Week,
             .notices = {"Warning: The schedule could not be saved to {target}:\nExisting file "
                         "{target} is not writable"},
             .succeeded = false, .after = "as before"});
        add("Save over a named pipe: it is not replaced",
            {.start = "week changed", .step = "save", .target = "{work}/pipe.sked",
             .disk = "named pipe", .rows = ChangedRows, .path = Week, .modified = true, .title = Week,
             .notices = {"Warning: The schedule could not be saved to {target}:\nNot a regular file"},
             .succeeded = false, .after = "as before"});
        // The partly read file is overwritten with the table. Its bytes from before the save must
        // be found in target.bak, equal to the bad fixture.
        add("Save of a file read in part keeps it first",
            {.start = "partly read", .step = "save", .target = "{work}/bad.sked", .disk = "bad",
             .rows = {"R2", "R3"}, .path = "{target}",
             .notices = {"Information: The schedule was saved to {target}.\n\nThat file had not been "
                         "read completely when it was opened, so the file as it was before is kept "
                         "as {target}.bak."},
             .after = "written, old kept"});
        add("Save As names the schedule",
            {.start = "unnamed changed", .step = "save as", .target = "{work}/named.sked",
             .rows = {"new"}, .path = "{target}", .title = "{target}", .after = "written"});
        add("Save As that fails keeps the old name",
            {.start = "unnamed changed", .step = "save as", .target = "{work}/gone/named.sked",
             .rows = {"new"}, .path = Unnamed, .modified = true, .title = Unnamed,
             .notices = {"Warning: The schedule could not be saved to {target}:\nNo such file or "
                         "directory"},
             .succeeded = false, .after = "absent"});

        // At the start the default schedule, {user}/default.sked, holds the
        // week's three events.
        add("Start, nothing recorded: the default schedule",
            {.start = "fresh", .step = "reopen last", .rows = WeekRows, .path = "{user}/default.sked",
             .title = "{user}/default.sked"});
        // An empty recorded name: every expectation keeps its default, so the document has no
        // rows, no path and no title, and the call still succeeds.
        add("Start, an empty name recorded: nothing opens",
            {.start = "fresh", .step = "reopen last", .target = "{empty}"});
        add("Start, the schedule has gone: told, not made again",
            {.start = "fresh", .step = "reopen last", .target = "{work}/gone.sked", .rows = WeekRows,
             .path = "{user}/default.sked", .title = "{user}/default.sked", .notices = {NotFound},
             .after = "absent"});
        add("Start, its folder has gone",
            {.start = "fresh", .step = "reopen last", .target = "{work}/gone/week.sked",
             .rows = WeekRows, .path = "{user}/default.sked", .title = "{user}/default.sked",
             .notices = {NotFound}, .after = "absent"});
        // Reopening the unnamed path must not create that file on disk.
        add("Start, the unnamed schedule never saved: back, without a file",
            {.start = "fresh", .step = "reopen last", .target = Unnamed, .path = Unnamed,
             .title = Unnamed, .after = "absent"});
        add("Start, a file read in part",
            {.start = "fresh", .step = "reopen last", .target = "{work}/other.sked", .disk = "bad",
             .rows = {"R2", "R3"}, .path = "{target}", .notices = {Invalid}, .succeeded = false,
             .after = "as before"});

        // The target is the settings file itself. "recorded" reads the stored name back through
        // SchedulePaths::ReadLast and compares it with doc.path().
        add("Remember the schedule for the next start",
            {.start = "week", .step = "remember", .target = "{ini}", .rows = WeekRows, .path = Week,
             .title = Week, .after = "recorded"});
        // MakeSpecial puts a folder where the settings file belongs, so writing the file fails
        // with the system's "Is a directory" text, and the folder is still there afterwards.
        add("Remember, KQ.ini a folder: told why",
            {.start = "week", .step = "remember", .target = "{ini}", .disk = "folder",
             .rows = WeekRows, .path = Week, .title = Week,
             .notices = {"Warning: The schedule in use could not be recorded for the next start."
                         "\n\nThe settings file {ini} could not be written: Is a directory"},
             .succeeded = false, .after = "not a file"});
        // The kept copy goes to the recovery folder, under a name built from the week's base name
        // and KeptAt. The user's file must stay byte for byte as it was.
        add("Keep the changes apart, never over the user's file",
            {.start = "week changed", .step = "keep", .target = Week, .disk = "week",
             .rows = ChangedRows, .path = Week, .modified = true, .title = Week,
             .notices = {"Information: unsaved changes kept in {recovered}week-20240506-070809.sked"},
             .after = "as before"});

        // The event commands: each change of an event is unsaved, the
        // enabled state that Disable and Enable set is not.
        add("Add", {.start = "week", .step = "add", .rows = ChangedRows, .path = Week,
                    .modified = true, .title = Week});
        add("Delete two", {.start = "week", .step = "delete 0 2", .rows = {"R2"}, .path = Week,
                           .modified = true, .title = Week});
        // A bare "delete" passes an empty row list; nothing is removed, so modified stays false.
        add("Delete none", {.start = "week", .step = "delete", .rows = WeekRows, .path = Week,
                            .title = Week});
        add("Toggle", {.start = "week", .step = "toggle 1", .rows = WeekRows, .path = Week,
                       .modified = true, .title = Week});
        add("Disable", {.start = "week", .step = "disable 1", .rows = WeekRows, .path = Week,
                        .title = Week});
    }

    // Each row runs in a fresh temporary folder. The step is chosen by comparing the whole step
    // text, or its first word for event commands that carry row numbers.
    void stepsOnTheSchedule()
    {
        QFETCH(Case, c);
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // Only the read-only row mounts a small file system. When it cannot be mounted, that row
        // is skipped rather than failed.
        std::unique_ptr<SmallFileSystem> readOnly;
        if (c.disk == "read-only") {
            readOnly = std::make_unique<SmallFileSystem>(64 * 1024);
            if (!readOnly->isMounted())
                QSKIP(qPrintable(readOnly->errorString()));
        }
        // expand captures target by reference, so every text expanded after target is expanded
        // gets the full path for {target}.
        QString target = c.target;
        const auto expand = [&](QString text) {
            text.replace("{target}", target);
            text.replace("{work}", work.path());
            // The slash after {user} is replaced together with the placeholder.
            text.replace("{user}/", UserDataDirectory());
            text.replace("{ini}", Settings::filePath());
            text.replace("{recovered}", RecoveryFiles::Folder());
            if (readOnly)
                text.replace("{readonly}", readOnly->path());
            return text;
        };
        // Expanded once here. The raw target never contains {target}, so replacing it with itself
        // does nothing.
        target = expand(target);
        const QString week = work.filePath("week.sked");
        const QString bad = work.filePath("bad.sked");
        // Fresh copies for each row: the week file, the partly bad file, and the default schedule
        // that the reopen rows fall back to.
        QVERIFY(QFile::copy(fixture("crlf.sked"), week));
        QVERIFY(QFile::copy(fixture("bad-third-record.sked"), bad));
        QVERIFY(QFile::copy(fixture("crlf.sked"), SchedulePaths::DefaultPath()));

        // The disk as the step finds it.
        QByteArray latin1Name;
        // "week" and "bad" are copied only when the target is another name. When the target is the
        // fixture copy itself, it is already in place.
        if (c.disk == "week" && target != week)
            QVERIFY(QFile::copy(week, target));
        else if (c.disk == "bad" && target != bad)
            QVERIFY(QFile::copy(bad, target));
        else if (c.disk == "named pipe" || c.disk == "too large" || c.disk == "folder")
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath())
                    && !MakeSpecial(c.disk, target).isEmpty());
        else if (c.disk == "read-only") {
            QVERIFY(QFile::copy(week, target));
            QVERIFY(readOnly->makeReadOnly());
        } else if (c.disk == "not UTF-8") {
            latin1Name = QFile::encodeName(work.path()) + "/caf\xe9.sked";
            const int fd = ::open(latin1Name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        // The last schedule is recorded before the document exists. "{empty}" records an empty
        // name; rows without a target record nothing.
        if (c.step == "reopen last" && !target.isEmpty())
            QVERIFY(Settings::setLastSchedule(target == "{empty}" ? QString() : target));

        ScheduleDocument doc;
        if (c.start == "week" || c.start == "week changed")
            QVERIFY(doc.load(week).succeeded);
        else if (c.start == "unnamed changed")
            doc.newSchedule();
        else if (c.start == "partly read")
            QCOMPARE(told(doc.open(bad)), QStringList{Invalid});
        // Both "changed" starts add "new" on top, after the load or after New.
        if (c.start.endsWith("changed"))
            doc.addEvent(newEvent("new"));
        // A snapshot of the target taken before the step, which "as before" compares against.
        const QString before = state(target);

        // Words after the first are read as row numbers: "delete 0 2" gives {0, 2}. For "save as"
        // or "reopen last", the second word reads as 0 and is never used.
        const QStringList words = c.step.split(u' ');
        QList<int> rows;
        for (const QString &word : words.mid(1))
            rows << word.toInt();
        // Steps that return no outcome leave this default one, which must then show no notices and
        // success.
        DocumentOutcome outcome;
        if (c.step == "new")
            doc.newSchedule();
        else if (c.step == "open")
            outcome = doc.open(target);
        else if (c.step == "save")
            outcome = doc.save(target);
        else if (c.step == "save as")
            outcome = doc.saveAs(target);
        else if (c.step == "reopen last")
            outcome = doc.reopenLast();
        else if (c.step == "remember")
            outcome = doc.rememberForNextStart();
        else if (c.step == "keep")
            outcome = doc.keepUnsavedChanges(KeptAt);
        else if (c.step == "add")
            doc.addEvent(newEvent("new"));
        else if (words[0] == "delete")
            doc.deleteEvents(rows);
        else if (words[0] == "toggle")
            doc.toggleEventEnabled(rows[0]);
        else if (words[0] == "disable")
            doc.setEventEnabled(rows[0], false);
        else
            QFAIL("no such step");

        QCOMPARE(EventNames(doc.table()), c.rows);
        QCOMPARE(doc.path(), expand(c.path));
        QCOMPARE(doc.isModified(), c.modified);
        // An empty expected title means doc.title() must be an empty QString. Otherwise the
        // expected title is built by SchedulePaths::WindowTitle from the expanded path.
        QCOMPARE(doc.title(), c.title.isEmpty() ? QString() : SchedulePaths::WindowTitle(expand(c.title)));
        QStringList notices;
        for (const QString &notice : c.notices)
            notices << expand(notice);
        QCOMPARE(told(outcome), notices);
        QCOMPARE(outcome.succeeded, c.succeeded);

        // "absent" and "not a file" are state's own words. "empty" is a zero-byte regular file,
        // because state hex-encodes its contents.
        if (c.after == "as before")
            QCOMPARE(state(target), before);
        else if (c.after == "absent" || c.after == "not a file")
            QCOMPARE(state(target), c.after);
        else if (c.after == "empty")
            QCOMPARE(state(target), QString());
        else if (c.after == "recorded")
            QCOMPARE(SchedulePaths::ReadLast(), doc.path());
        else if (c.after.startsWith("written"))
            QCOMPARE(EventNames(ScheduleFile::Load(target, {}).rows), c.rows);
        // The .bak must hold the bad fixture's bytes exactly.
        if (c.after == "written, old kept")
            QCOMPARE(contents(target + ".bak"), contents(fixture("bad-third-record.sked")));
        // The recovery file must hold the table's events; it is named from the same KeptAt the
        // step was given.
        if (c.step == "keep")
            QCOMPARE(EventNames(ScheduleFile::Load(RecoveryFiles::Folder() + "week-20240506-070809.sked", {}).rows),
                     c.rows);
        // unlink returning 0 also shows that the Latin-1 named file was still there under its raw
        // name.
        if (!latin1Name.isEmpty())
            QCOMPARE(::unlink(latin1Name.constData()), 0);
    }

private:
    // The test data folder comes from a string-literal macro, joined to "/" by literal
    // concatenation.
    static QString fixture(const QString &name)
    {
        return QStringLiteral(PARLOWEN_TEST_DATA_DIR "/") + name;
    }
};

PARLOWEN_TEST_MAIN(TestScheduleDocument)
#include "tst_scheduledocument.moc"
