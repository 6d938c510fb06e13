/*
 * Checks the framed hand-over message both ways: an encoded request fed back in pieces of any size
 * must come out equal, and bytes that are not one well-formed request must leave the reader
 * Incomplete or Invalid. framed() builds frames by hand, so bodies that Encode would never write
 * can be tried.
 */
#include "desktop/handovermessage.h"
#include "testmain.h"

#include <QtEndian>

using HandOverMessage::Reader;
using State = Reader::State;
// Registered so that rows can carry Reader::State and StartRequest values through QFETCH.
Q_DECLARE_METATYPE(Reader::State)
Q_DECLARE_METATYPE(StartRequest)

namespace {
QByteArray framed(const QByteArray &json)
{
    QByteArray length(4, '\0');
    // A 45-byte JSON text gets the prefix 00 00 00 2D, which is the layout the good row shows the
    // reader accepts.
    qToBigEndian<quint32>(quint32(json.size()), length.data());
    return length + json;
}
} // namespace

class TestHandOverMessage : public QObject
{
    Q_OBJECT

private slots:
    void travelsWhole_data()
    {
        QTest::addColumn<StartRequest>("request");
        QTest::addColumn<int>("chunk");
        QTest::newRow("nothing") << StartRequest{} << 1000;
        QTest::newRow("start only") << StartRequest{QString(), true} << 1000;
        // Names may hold anything a file system allows but '/' ends a
        // folder and NUL ends the name.
        QTest::newRow("odd name, byte by byte")
            << StartRequest{QStringLiteral("/tmp/\"quoted\" \\ tab\there\nline ä€😀.sked"), true} << 1;
        QTest::newRow("three-byte pieces") << StartRequest{QStringLiteral("/a/b.sked"), false} << 3;
        QTest::newRow("a name that could not be carried")
            << StartRequest{QString(), false, QStringLiteral("/a/caf\ufffd.sked")} << 1000;
        // 4294967295 is accepted as a pause, while the pause too long row shows that 4294967296 is
        // refused, and so is 0.
        QTest::newRow("a pause and a skip")
            << StartRequest{QString(), true, QString(), 4294967295LL, true} << 1000;
    }

    void travelsWhole()
    {
        QFETCH(StartRequest, request);
        QFETCH(int, chunk);
        const QByteArray message = HandOverMessage::Encode(request);
        Reader reader;
        // The state is checked before every piece, so an early Complete or Invalid fails the row;
        // a chunk of 1 feeds the message byte by byte.
        for (qsizetype at = 0; at < message.size(); at += chunk) {
            QCOMPARE(reader.state(), State::Incomplete);
            reader.feed(message.mid(at, chunk));
        }
        QCOMPARE(reader.state(), State::Complete);
        QCOMPARE(reader.request(), request);
    }

    void rejectsWhatIsNotARequest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<State>("state");

        const QByteArray good = R"({"version":1,"file":"/a.sked","start":false})";
        QTest::newRow("good, for contrast") << framed(good) << State::Complete;
        QTest::newRow("not yet whole") << framed(good).chopped(1) << State::Incomplete;
        // A frame must be the whole input: one extra byte, or a second frame, makes it Invalid
        // rather than leaving the rest for later.
        QTest::newRow("bytes after it") << framed(good) + "x" << State::Invalid;
        QTest::newRow("two messages") << framed(good) + framed(good) << State::Invalid;
        // Judged by the length alone, without waiting for 4 GB to arrive.
        QTest::newRow("too long") << QByteArray("\xff\xff\xff\xff{", 5) << State::Invalid;
        // Read big-endian as framed() writes it, these four bytes give 65537, and they are refused
        // from the header alone, before any body arrives.
        QTest::newRow("just too long") << QByteArray("\x00\x01\x00\x01", 4) << State::Invalid;
        QTest::newRow("not JSON") << framed("file=/a.sked") << State::Invalid;
        QTest::newRow("an array") << framed(R"(["/a.sked"])") << State::Invalid;
        // The version must be present and exactly 1.
        QTest::newRow("other version")
            << framed(R"({"version":2,"file":"/a.sked","start":false})") << State::Invalid;
        QTest::newRow("no version") << framed(R"({"file":"/a.sked","start":false})")
                                    << State::Invalid;
        // An empty file is allowed, as the other rows use, but a non-empty one must be an absolute
        // path.
        QTest::newRow("relative file")
            << framed(R"({"version":1,"file":"a.sked","start":false})") << State::Invalid;
        QTest::newRow("file not a text")
            << framed(R"({"version":1,"file":7,"start":false})") << State::Invalid;
        QTest::newRow("start not a truth value")
            << framed(R"({"version":1,"file":"","start":"yes"})") << State::Invalid;
        QTest::newRow("start missing") << framed(R"({"version":1,"file":""})") << State::Invalid;
        QTest::newRow("unopenable name not a text")
            << framed(R"({"version":1,"file":"","start":false,"unopenable":1})") << State::Invalid;
        QTest::newRow("pause not a number")
            << framed(R"({"version":1,"file":"","start":true,"pause":"1h"})") << State::Invalid;
        QTest::newRow("pause of nothing")
            << framed(R"({"version":1,"file":"","start":true,"pause":0})") << State::Invalid;
        QTest::newRow("pause too long")
            << framed(R"({"version":1,"file":"","start":true,"pause":4294967296})") << State::Invalid;
        QTest::newRow("skip not a truth value")
            << framed(R"({"version":1,"file":"","start":true,"skipNext":1})") << State::Invalid;
    }

    void rejectsWhatIsNotARequest()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(State, state);
        Reader reader;
        QCOMPARE(reader.feed(bytes), state);
    }
};

PARLOWEN_TEST_MAIN(TestHandOverMessage)
#include "tst_handovermessage.moc"
