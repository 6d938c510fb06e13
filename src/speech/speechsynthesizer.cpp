/*
 * Turns text into a WaveData with espeak-ng and lists its voices. The engine's state is global, so
 * every entry that uses it takes engineMutex and calls start(). start() loads the library once and
 * starts the engine in synchronous mode, with collect() as its callback. Synthesize sets voice and
 * rate, then passes a Collector as user data; the callback appends 16-bit samples and asks the
 * engine to stop once the token is stopped. DefaultVoice only searches a voice list and never
 * touches the engine.
 */
#include "speech/speechsynthesizer.h"

#include "speech/espeaklibrary.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The synthesiser's state is global: one caller at a time.
std::mutex engineMutex;
// Set only after every start step succeeds, so a failed start is tried again on the next call;
// read and written only under engineMutex.
bool engineStarted = false;

// What one synthesis collects; the callback finds it through the user data
// of its events.
struct Collector
{
    std::vector<short> samples;
    std::stop_token stop;
};

// A call without events or user data collects nothing and lets synthesis go on.
int collect(short *wav, int count, espeak_EVENT *events)
{
    auto *collector = events ? static_cast<Collector *>(events->user_data) : nullptr;
    if (!collector)
        return 0;
    if (wav && count > 0)
        collector->samples.insert(collector->samples.end(), wav, wav + count);
    // 1 asks the synthesiser to stop.
    return collector->stop.stop_requested() ? 1 : 0;
}

// The synthesiser's own words for a failure, with the file it concerns when
// it names one.
QString reason(espeak_ng_STATUS status, espeak_ng_ERROR_CONTEXT context = nullptr)
{
    QString text;
    char *buffer = nullptr;
    size_t size = 0;
    // open_memstream gathers the printed message in memory. Its buffer and size are final only
    // after fclose, and the buffer must then be freed by the caller.
    if (FILE *stream = open_memstream(&buffer, &size)) {
        espeak_ng_PrintStatusCodeMessage(status, stream, context);
        std::fclose(stream);
        // trimmed() drops the line break the printer ends its message with.
        text = QString::fromUtf8(buffer, qsizetype(size)).trimmed();
        std::free(buffer);
    }
    if (text.isEmpty()) {
        // Zeroed so that the text ends even when nothing is written into it.
        char message[512] = {};
        espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
        text = QString::fromUtf8(message);
    }
    return text;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Holding engineMutex.
bool start(QString *error)
{
    if (engineStarted)
        return true;
    if (!EspeakLibrary().load(error))
        return false;
    // Null: ESPEAK_DATA_PATH when set, else the system's voice data.
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    if (status != ENS_OK) {
        setError(error, reason(status, context));
        // Frees the context once its text has been taken.
        espeak_ng_ClearErrorContext(&context);
        return false;
    }
    // Synchronous output means espeak_ng_Synthesize returns only after every sample has passed
    // through collect().
    status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status != ENS_OK) {
        setError(error, reason(status));
        return false;
    }
    espeak_SetSynthCallback(collect);
    engineStarted = true;
    return true;
}

QList<SpeechLanguage> languagesOf(const espeak_VOICE &voice)
{
    // A list of entries: a priority byte, then a language code and its
    // terminating zero; a zero priority ends the list.
    QList<SpeechLanguage> languages;
    // For example, the bytes 5, 'e', 'n', 0, then 0, give one entry, "en", with priority 5.
    for (const char *entry = voice.languages; entry && *entry;) {
        const char *code = entry + 1;
        // Lower case, to match the codes DefaultVoice builds.
        languages.append({QString::fromUtf8(code).toLower(), int(static_cast<unsigned char>(*entry))});
        entry = code + std::strlen(code) + 1;
    }
    return languages;
}

// The identifier of the voice that fits `code` best, or empty.
QString bestVoiceFor(const QList<SpeechVoice> &voices, const QString &code)
{
    QString best;
    int bestPriority = 0;
    for (const SpeechVoice &voice : voices) {
        for (const SpeechLanguage &language : voice.languages) {
            // The lower number wins; the strict comparison keeps the first voice found when two
            // tie. Voice A with "en" at 2 beats voice B with "en" at 5.
            if (language.code == code && (best.isEmpty() || language.priority < bestPriority)) {
                best = voice.identifier;
                bestPriority = language.priority;
            }
        }
    }
    return best;
}

} // namespace

namespace SpeechSynthesizer {

std::optional<QList<SpeechVoice>> Voices(QString *error)
{
    std::lock_guard lock(engineMutex);
    if (!start(error))
        return std::nullopt;
    QList<SpeechVoice> voices;
    if (const espeak_VOICE **list = espeak_ListVoices(nullptr)) {
        for (; *list; ++list) {
            const espeak_VOICE &voice = **list;
            voices.append({QString::fromUtf8(voice.identifier), QString::fromUtf8(voice.name),
                           languagesOf(voice)});
        }
    }
    // Sorted by display name for showing; callers pick by identifier.
    std::sort(voices.begin(), voices.end(), [](const SpeechVoice &a, const SpeechVoice &b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return voices;
}

QString DefaultVoice(const QList<SpeechVoice> &voices, const QString &localeName)
{
    // "pt_BR" becomes "pt-br", then "pt", then "en"; the first voice in the list comes last, and
    // an empty text when there are no voices.
    const QString code = QString(localeName).replace(u'_', u'-').toLower();
    const QString language = code.section(u'-', 0, 0);
    for (const QString &wanted : {code, language, QStringLiteral("en")}) {
        if (const QString voice = bestVoiceFor(voices, wanted); !voice.isEmpty())
            return voice;
    }
    return voices.isEmpty() ? QString() : voices.constFirst().identifier;
}

std::optional<WaveData> Synthesize(const QString &text, const QString &voice, int rate,
                                   std::stop_token stop, QString *error)
{
    std::lock_guard lock(engineMutex);
    if (!start(error))
        return std::nullopt;
    const QByteArray voiceName = voice.isEmpty() ? QByteArray(ESPEAKNG_DEFAULT_VOICE) : voice.toUtf8();
    espeak_ng_STATUS status = espeak_ng_SetVoiceByName(voiceName.constData());
    if (status != ENS_OK) {
        setError(error, reason(status));
        return std::nullopt;
    }
    // The rate is clamped into MinRate..MaxRate; a relative flag of 0 sets it as an absolute
    // value.
    status = espeak_ng_SetParameter(espeakRATE, std::clamp(rate, MinRate, MaxRate), 0);
    if (status != ENS_OK) {
        setError(error, reason(status));
        return std::nullopt;
    }

    Collector collector;
    collector.stop = std::move(stop);
    const QByteArray utf8 = text.toUtf8();
    // The size counts the terminating zero, which constData() always provides.
    status = espeak_ng_Synthesize(utf8.constData(), std::size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                  espeakCHARS_UTF8, nullptr, &collector);
    // Checked before the status, so a stop always fails with an empty error whatever the engine
    // returned; SpeechFile::Make tells a stop from a failure this way.
    if (collector.stop.stop_requested()) {
        setError(error, QString());
        return std::nullopt;
    }
    if (status != ENS_OK) {
        setError(error, reason(status));
        return std::nullopt;
    }

    WaveData wave;
    wave.sampleRate = espeak_ng_GetSampleRate();
    wave.channels = 1;
    wave.format = 0; // written as 16-bit PCM WAV, the synthesiser's own samples
    wave.samples.reserve(collector.samples.size());
    for (const short sample : collector.samples)
        wave.samples.push_back(float(sample) / 32768.0f);
    return wave;
}

} // namespace SpeechSynthesizer
