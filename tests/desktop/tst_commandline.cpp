/*
 * Checks how the command line becomes a CommandLine: its action, the schedule file made absolute
 * against a given working folder, the start flag, the text to print, and the verbs for an already
 * running program. ParseCommandLine is called on plain string lists, or on what DecodeArguments
 * made of raw bytes, so no process is started. The last test captures standard error at the
 * descriptor level while ReportFailedStart runs, with ModalAnswer answering any message box. It
 * then checks whether the failure was told in a box, on the terminal, or both.
 */
#include "desktop/commandline.h"
#include "modalanswer.h"
#include "testmain.h"

#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {
// What this process writes on standard error while it lives.
class StandardErrorCapture
{
public:
    // Points descriptor 2 at a temporary file, so anything writing to that descriptor is caught,
    // not only stdio. If the file cannot be opened, nothing is redirected and m_saved stays -1.
    StandardErrorCapture()
    {
        if (!m_file.open())
            return;
        // Flushes stdio's buffer so that text written before the capture does not end up in the
        // file.
        std::fflush(stderr);
        // Keeps a duplicate of the original stderr so text() can put it back.
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    // Restores stderr if text() was never called, so a test that returns early does not leave
    // output going to the file.
    ~StandardErrorCapture() { text(); }

    // Ends the capture and returns what was written.
    QString text()
    {
        // m_saved guards the restore: it becomes -1 afterwards, so a second call, such as the
        // destructor's, only rereads the file.
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        // The redirected descriptor shares the file's offset, which the writes left at the end, so
        // it is rewound before reading.
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    // Open for the whole capture; its handle is the descriptor that stderr is pointed at.
    QTemporaryFile m_file;
    // The saved original stderr, or -1 when none is held.
    int m_saved = -1;
};
} // namespace

using Action = CommandLine::Action;
// Lets Action serve as a data-table column and be read back by QFETCH.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The name and version set here are what --version prints: parlowen 0.02 followed by a
        // newline.
        QCoreApplication::setApplicationName(QStringLiteral("parlowen"));
        QCoreApplication::setApplicationVersion(QStringLiteral("0.02"));
    }

    void parses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("printsInsteadOfWindow");

        const QString none;
        QTest::newRow("nothing") << QStringList{} << Action::Run << none << false << none << false;
        // A relative name is made absolute against the working folder given to ParseCommandLine,
        // /home/u/work.
        QTest::newRow("relative file") << QStringList{"week.sked"} << Action::Run
                                       << "/home/u/work/week.sked" << false << none << false;
        // a/.. cancels out, leaving /home/u/work/b/c.sked.
        QTest::newRow("file below, cleaned") << QStringList{"./a/../b/c.sked"} << Action::Run
                                             << "/home/u/work/b/c.sked" << false << none << false;
        QTest::newRow("file above") << QStringList{"../week.sked"} << Action::Run
                                    << "/home/u/week.sked" << false << none << false;
        // An absolute path is kept as it is, spaces included.
        QTest::newRow("absolute file") << QStringList{"/srv/x y.sked"} << Action::Run
                                       << "/srv/x y.sked" << false << none << false;
        QTest::newRow("start") << QStringList{"--start"} << Action::Run << none << true << none
                               << false;
        QTest::newRow("start after the file") << QStringList{"w.sked", "--start"} << Action::Run
                                              << "/home/u/work/w.sked" << true << none << false;
        // After --, an argument beginning with a dash is a file name, not an option.
        QTest::newRow("file that looks like an option")
            << QStringList{"--", "-odd.sked"} << Action::Run << "/home/u/work/-odd.sked" << false
            << none << false;

        // A failure puts its message in text and prints it instead of opening a window.
        QTest::newRow("two files") << QStringList{"a.sked", "b.sked"} << Action::Fail << none
                                   << false << "Only one schedule file can be opened at a time."
                                   << true;
        QTest::newRow("empty file name") << QStringList{""} << Action::Fail << none << false
                                         << "The schedule file name is empty." << true;
        // The message names the option without its dashes.
        QTest::newRow("unknown option") << QStringList{"--stat"} << Action::Fail << none << false
                                        << "Unknown option 'stat'." << true;
        QTest::newRow("start takes no value") << QStringList{"--start=now"} << Action::Fail << none
                                              << false << "Unexpected value after '--start'."
                                              << true;

        QTest::newRow("version") << QStringList{"--version"} << Action::ShowVersion << none
                                 << false << "parlowen 0.02\n" << true;
        // -v wins over the file given with it, and no file is recorded.
        QTest::newRow("version, short") << QStringList{"-v", "a.sked"} << Action::ShowVersion
                                        << none << false << "parlowen 0.02\n" << true;
    }

    void parses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, file);
        QFETCH(bool, start);
        QFETCH(QString, text);
        QFETCH(bool, printsInsteadOfWindow);

        // The first element is the program's own path, which the parser skips. /home/u/work serves
        // as the working folder, so no real folder is needed.
        const CommandLine parsed = ParseCommandLine(QStringList{"/usr/bin/parlowen"} + arguments,
                                                    QStringLiteral("/home/u/work"));
        QCOMPARE(parsed.action, action);
        QCOMPARE(parsed.request.file, file);
        QCOMPARE(parsed.request.start, start);
        QCOMPARE(parsed.text, text);
        QCOMPARE(parsed.printsInsteadOfWindow(), printsInsteadOfWindow);
    }

    // A file name whose bytes the decoding of file names does not carry
    // over whole would name another file: nothing is opened or started,
    // and the name is kept to tell the user.
    void undecodableFileNameOpensNothing_data()
    {
        // Raw argv bytes, decoded as main would decode them. Names that did not decode whole are
        // collected in a separate list.
        QTest::addColumn<QByteArrayList>("argv");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("start");
        QTest::addColumn<QString>("unopenable");

        const QString none;
        // The byte 0xe9 alone is not valid UTF-8 and decodes with U+FFFD. That name is kept in
        // unopenableFile, with no file recorded.
        QTest::newRow("not UTF-8") << QByteArrayList{"/usr/bin/parlowen", "caf\xe9.sked"} << none
                                   << false << QStringLiteral("/home/u/work/caf\ufffd.sked");
        // start is expected false here even though --start was given: a start without the named
        // file is not made.
        QTest::newRow("not UTF-8, with --start")
            << QByteArrayList{"/usr/bin/parlowen", "--start", "/srv/caf\xe9.sked"} << none << false
            << QStringLiteral("/srv/caf\ufffd.sked");
        // A valid two-byte UTF-8 sequence decodes whole, so both the file and the start hold.
        QTest::newRow("UTF-8") << QByteArrayList{"/usr/bin/parlowen", "--start", "caf\xc3\xa9.sked"}
                               << QStringLiteral("/home/u/work/caf\u00e9.sked") << true << none;
        // Only the file's name counts.
        QTest::newRow("program in a folder that is not UTF-8")
            << QByteArrayList{"/opt/caf\xe9/parlowen", "week.sked"}
            << QStringLiteral("/home/u/work/week.sked") << false << none;
    }

    void undecodableFileNameOpensNothing()
    {
        QFETCH(QByteArrayList, argv);
        QFETCH(QString, file);
        QFETCH(bool, start);
        QFETCH(QString, unopenable);
        // The pointers stay valid because argv outlives the calls below.
        QList<const char *> pointers;
        for (const QByteArray &argument : argv)
            pointers << argument.constData();
        QStringList undecodable;
        // The out-list tells ParseCommandLine which decoded arguments must not be opened.
        const QStringList arguments = DecodeArguments(int(pointers.size()), pointers.constData(), &undecodable);
        const CommandLine parsed = ParseCommandLine(arguments, QStringLiteral("/home/u/work"), undecodable);
        QCOMPARE(parsed.action, Action::Run);
        QCOMPARE(parsed.request.file, file);
        QCOMPARE(parsed.request.start, start);
        QCOMPARE(parsed.request.unopenableFile, unopenable);
    }

    // The verbs for the running program: one at a time, nothing to open
    // with them, and a pause's length as the user writes it.
    void parsesTheControlVerbs_data()
    {
        using Verb = ControlRequest::Verb;
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("verb"); // -1: a mistake, told in `text`
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("text");
        // 30m is 30 × 60 = 1800 seconds.
        QTest::newRow("pause") << QStringList{"--pause", "30m"} << int(Verb::Pause) << qint64(1800) << false << "";
        // Units join up: 1h30m is 3600 + 1800 = 5400 seconds. The value may also follow = in the
        // same argument.
        QTest::newRow("pause, joined") << QStringList{"--pause=1h30m"} << int(Verb::Pause) << qint64(5400)
                                       << false << "";
        QTest::newRow("resume") << QStringList{"--resume"} << int(Verb::Resume) << qint64(0) << false << "";
        QTest::newRow("skip next") << QStringList{"--skip-next"} << int(Verb::SkipNext) << qint64(0) << false << "";
        QTest::newRow("stop") << QStringList{"--stop"} << int(Verb::Stop) << qint64(0) << false << "";
        QTest::newRow("status") << QStringList{"--status"} << int(Verb::Status) << qint64(0) << false << "";
        // --json may come before --status.
        QTest::newRow("status as JSON") << QStringList{"--json", "--status"} << int(Verb::Status) << qint64(0)
                                        << true << "";
        QTest::newRow("length without unit")
            << QStringList{"--pause", "30"} << -1 << qint64(0) << false
            << "Invalid pause length '30': use hours, minutes and seconds such as 30m, 1h, 90s or 1h30m.";
        QTest::newRow("no length") << QStringList{"--pause"} << -1 << qint64(0) << false
                                   << "Missing value after '--pause'.";
        QTest::newRow("two verbs") << QStringList{"--pause", "1h", "--stop"} << -1 << qint64(0) << false
                                   << "Only one of --pause --stop can be given at a time.";
        // The same verb twice is refused as well, and is named once in the message.
        QTest::newRow("two pauses") << QStringList{"--pause", "1h", "--pause", "2h"} << -1 << qint64(0)
                                    << false << "Only one of --pause can be given at a time.";
        QTest::newRow("JSON without status") << QStringList{"--json", "--stop"} << -1 << qint64(0) << false
                                             << "--json goes with --status only.";
        QTest::newRow("with a file")
            << QStringList{"--stop", "a.sked"} << -1 << qint64(0) << false
            << "--stop acts on the running program; it takes no --start or file.";
        QTest::newRow("with --start")
            << QStringList{"--start", "--resume"} << -1 << qint64(0) << false
            << "--resume acts on the running program; it takes no --start or file.";
    }

    void parsesTheControlVerbs()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, verb);
        QFETCH(qint64, seconds);
        QFETCH(bool, json);
        QFETCH(QString, text);
        // A working folder of / suffices, as no file is to be resolved here.
        const CommandLine parsed = ParseCommandLine(QStringList{"parlowen"} + arguments, QStringLiteral("/"));
        // Every verb and every mistake prints instead of opening a window. This is checked before
        // the branch, so both paths test it.
        QVERIFY(parsed.printsInsteadOfWindow());
        QCOMPARE(parsed.text, text);
        // Mistakes are marked by -1 in the verb column, and their message was already compared
        // above.
        if (verb < 0) {
            QCOMPARE(parsed.action, Action::Fail);
            return;
        }
        QCOMPARE(parsed.action, Action::Control);
        QCOMPARE(int(parsed.control.verb), verb);
        QCOMPARE(parsed.control.seconds, seconds);
        QCOMPARE(parsed.control.json, json);
    }

    void helpNamesTheProgramAndItsArguments_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("long") << "--help";
        QTest::newRow("short") << "-h";
    }

    void helpNamesTheProgramAndItsArguments()
    {
        QFETCH(QString, option);
        // Help wins over everything else on the line, even a mistake after it.
        const CommandLine parsed =
            ParseCommandLine({"/opt/x/parlowen", option, "a.sked"}, QStringLiteral("/"));
        QCOMPARE(parsed.action, Action::ShowHelp);
        QVERIFY2(parsed.text.startsWith(QStringLiteral("Usage: parlowen [options] [FILE.sked]\n")),
                 qPrintable(parsed.text));
        QVERIFY(parsed.text.contains(QStringLiteral("--start")));
        QVERIFY(parsed.text.contains(QStringLiteral("--version")));
        // Each control verb must appear in the help, --pause together with the name of its
        // argument.
        for (const char *verb : {"--pause <DURATION>", "--resume", "--skip-next", "--stop", "--status", "--json"})
            QVERIFY2(parsed.text.contains(QLatin1String(verb)), verb);
        // The help must not offer --help-all.
        QVERIFY(!parsed.text.contains(QStringLiteral("--help-all")));
        QVERIFY(parsed.printsInsteadOfWindow());
    }

    // A start the running program did not take tells why where its command
    // line answers: a start that prints gets no box, which nobody at a
    // terminal or in a script would see, and its own exit status.
    void aFailedStartIsToldWhereTheCommandLineAnswers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("boxShown");
        QTest::addColumn<int>("exitCode");
        // A start that would open a window gets the box as well as the line on stderr, and exits
        // with EXIT_FAILURE. One that prints gets only the line, with ExitNotCarriedOut.
        QTest::newRow("window") << QStringList{"--start"} << true << int(EXIT_FAILURE);
        QTest::newRow("prints") << QStringList{"--help"} << false << ExitNotCarriedOut;
    }

    void aFailedStartIsToldWhereTheCommandLineAnswers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, boxShown);
        QFETCH(int, exitCode);
        const QString reason =
            QStringLiteral("Parlowen is already running, but it does not answer.");
        const CommandLine commandLine =
            ParseCommandLine(QStringList{"/usr/bin/parlowen"} + arguments, QStringLiteral("/"));

        // Capture begins after parsing, so only what ReportFailedStart writes is caught.
        StandardErrorCapture standardError;
        QString boxText;
        QString caption;
        // boxText and caption are compared below with the expected message and title, and
        // ok.seen() with whether a box was expected.
        auto ok = ModalAnswer::messageBox(QMessageBox::Ok, &boxText, &caption);
        QCOMPARE(ReportFailedStart(commandLine, reason), exitCode);
        // Ends the capture, so stderr is restored before any failing check prints.
        const QString told = standardError.text();

        QCOMPARE(ok.seen(), boxShown);
        QCOMPARE(boxText, boxShown ? reason : QString());
        QCOMPARE(caption, boxShown ? QStringLiteral("Warning") : QString());
        // The reason follows the program name and a colon, and ends its line. startsWith allows
        // more text after it.
        QVERIFY2(told.startsWith(QStringLiteral("parlowen: ") + reason + u'\n'), qPrintable(told));
    }
};

PARLOWEN_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
