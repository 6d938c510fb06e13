/*
 * Tests SpeechSynthesizer. A fixed voice list shows how DefaultVoice picks a voice for a locale.
 * The installed synthesiser is used to list real voices and to show that a stop ends a long
 * synthesis early. The voices are listed with language codes and numbers; the expected picks show
 * that a lower number wins, so for "en" gmw/en (2) beats gmw/en-US (3) and gmw/en-029 (10).
 */
#include "speech/speechsynthesizer.h"
#include "testmain.h"

#include <algorithm>
#include <thread>

namespace {

// A few voices as the synthesiser describes them.
const QList<SpeechVoice> Voices{
    {"gmw/en-029", "English (Caribbean)", {{"en-029", 5}, {"en", 10}}},
    {"gmw/en", "English (Great Britain)", {{"en-gb", 2}, {"en", 2}}},
    {"gmw/en-US", "English (America)", {{"en-us", 2}, {"en", 3}}},
    {"gmw/de", "German", {{"de", 5}}},
    {"roa/pt", "Portuguese (Portugal)", {{"pt", 5}, {"pt-pt", 5}}},
    {"roa/pt-BR", "Portuguese (Brazil)", {{"pt-br", 5}, {"pt", 6}}},
};

} // namespace

class TestSpeechSynthesizer : public QObject
{
    Q_OBJECT

private slots:
    void defaultVoiceFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("voice");
        QTest::newRow("language and territory") << "en_US" << "gmw/en-US";
        QTest::newRow("best fit of the language") << "en" << "gmw/en";
        // There is no "de-at" entry, so the language alone decides.
        QTest::newRow("territory without a voice") << "de_AT" << "gmw/de";
        // The dash (BCP 47) form matches just as the underscore form does.
        QTest::newRow("bcp47 form") << "pt-BR" << "roa/pt-BR";
        // For "pt", roa/pt (5) is chosen over roa/pt-BR (6).
        QTest::newRow("language alone") << "pt" << "roa/pt";
        QTest::newRow("no voice: English") << "ja_JP" << "gmw/en";
        QTest::newRow("C locale: English") << "C" << "gmw/en";
    }

    void defaultVoiceFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, voice);
        QCOMPARE(SpeechSynthesizer::DefaultVoice(Voices, locale), voice);
    }

    void defaultVoiceWithoutEnglish()
    {
        // Without the three English voices and with no match, the expected pick is gmw/de, the
        // first remaining voice; an empty list gives an empty name.
        QCOMPARE(SpeechSynthesizer::DefaultVoice(Voices.mid(3), "ja"), QStringLiteral("gmw/de"));
        QCOMPARE(SpeechSynthesizer::DefaultVoice({}, "en"), QString());
    }

    void listsTheInstalledVoices()
    {
        QString error;
        // Queries the installed synthesiser, so the test needs it and more than ten voices.
        const std::optional<QList<SpeechVoice>> voices = SpeechSynthesizer::Voices(&error);
        QVERIFY2(voices, qPrintable(error));
        QVERIFY(voices->size() > 10);
        QVERIFY(std::any_of(voices->begin(), voices->end(), [](const SpeechVoice &v) {
            return v.name == u"English (Great Britain)" && !v.languages.isEmpty();
        }));
        // The C locale of the tests falls back to English.
        QCOMPARE(SpeechSynthesizer::DefaultVoice(*voices, "C"), QStringLiteral("gmw/en"));
    }

    void aStopEndsALongSynthesisEarly()
    {
        // Far longer than the stop takes to arrive.
        QString text;
        for (int i = 0; i < 400; ++i)
            text += QStringLiteral("This sentence is spoken again and again. ");
        std::stop_source stop;
        std::optional<WaveData> wave;
        QString error = QStringLiteral("unset");
        // The lambda writes wave and error by reference, so the join below must happen before the
        // checks read them.
        std::jthread worker([&] {
            wave = SpeechSynthesizer::Synthesize(text, "gmw/en", 175, stop.get_token(), &error);
        });
        // Gives the synthesis time to start before the stop arrives.
        QTest::qWait(20);
        stop.request_stop();
        worker.join();
        QVERIFY(!wave);
        // A stop is not an error: no wave, and the error is cleared.
        QVERIFY(error.isEmpty());
        // The synthesiser is free for the next caller.
        QVERIFY(SpeechSynthesizer::Synthesize("Next.", "gmw/en", 175));
    }
};

PARLOWEN_TEST_MAIN(TestSpeechSynthesizer)
#include "tst_speechsynthesizer.moc"
