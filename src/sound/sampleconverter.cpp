#include "sound/sampleconverter.h"

#include "sound/sdllibrary.h"

#include <SDL.h>

#include <algorithm>
#include <limits>

SampleConverter::SampleConverter(_SDL_AudioStream *stream, int fromRate, int fromChannels,
                                 int toRate, int toChannels)
    : m_stream(stream)
    , m_fromRate(fromRate)
    , m_fromChannels(fromChannels)
    , m_toRate(toRate)
    , m_toChannels(toChannels)
    // About 20 ms of the output at a time.
    , m_converted(std::size_t(std::max(1, toRate / 50)) * std::size_t(toChannels))
{
}

std::unique_ptr<SampleConverter> SampleConverter::Create(int fromRate, int fromChannels,
                                                         int toRate, int toChannels,
                                                         QString *error)
{
    if (!SdlLibrary().load(error))
        return nullptr;
    SDL_AudioStream *stream = SDL_NewAudioStream(AUDIO_F32SYS, Uint8(fromChannels), fromRate,
                                                 AUDIO_F32SYS, Uint8(toChannels), toRate);
    if (!stream) {
        if (error)
            *error = QString::fromUtf8(SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SampleConverter>(
        new SampleConverter(stream, fromRate, fromChannels, toRate, toChannels));
}

SampleConverter::~SampleConverter()
{
    SDL_FreeAudioStream(m_stream);
}

bool SampleConverter::convert(const float *samples, std::size_t count, const Sink &out)
{
    count -= count % std::size_t(m_fromChannels);
    if (SDL_AudioStreamPut(m_stream, samples, int(count * sizeof(float))) != 0)
        return false;
    m_framesIn += qint64(count) / m_fromChannels;
    return takeConverted(std::numeric_limits<qint64>::max(), out);
}

bool SampleConverter::takeConverted(qint64 upToFrame, const Sink &out)
{
    const int frameBytes = m_toChannels * int(sizeof(float));
    while (m_framesOut < upToFrame) {
        const qint64 wantedFrames = std::min<qint64>(
            {SDL_AudioStreamAvailable(m_stream) / frameBytes, upToFrame - m_framesOut,
             qint64(m_converted.size()) / m_toChannels});
        if (wantedFrames <= 0)
            return true;
        const int got = SDL_AudioStreamGet(m_stream, m_converted.data(), int(wantedFrames) * frameBytes);
        if (got <= 0)
            return got == 0;
        m_framesOut += got / frameBytes;
        if (!out(m_converted.data(), std::size_t(got) / sizeof(float)))
            return false;
    }
    return true;
}

bool SampleConverter::finish(const Sink &out)
{
    // The stream holds back the last few milliseconds for its filter. SDL's
    // flush loses them when its staging buffer happens to be empty, so
    // silence pushes them out instead, and of what comes out only the
    // sound's own length is kept.
    const qint64 soundFrames = (m_framesIn * m_toRate + m_fromRate - 1) / m_fromRate;
    // Ten milliseconds of silence at a time, until the sound's length has
    // come out: the filter holds back a few hundred frames, and a second of
    // silence is more than it ever needs.
    const std::vector<float> silence(std::size_t(std::max(1, m_fromRate / 100)) * m_fromChannels, 0.0f);
    for (int pushes = 0; m_framesOut < soundFrames && pushes < 100; ++pushes) {
        if (SDL_AudioStreamPut(m_stream, silence.data(), int(silence.size() * sizeof(float))) != 0
            || !takeConverted(soundFrames, out))
            return false;
    }
    return true;
}
