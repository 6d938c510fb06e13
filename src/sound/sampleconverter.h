#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

struct _SDL_AudioStream; // SDL's SDL_AudioStream

// Converts a sound that arrives a block at a time from one rate and channel
// count to another, on the caller's thread, and hands on what comes out: in
// the end exactly as many frames as the sound lasts at the new rate.
class SampleConverter
{
public:
    // Takes converted interleaved samples, whole frames; false stops the
    // conversion.
    using Sink = std::function<bool(const float *samples, std::size_t count)>;

    // Null, with `error` set, when SDL cannot convert between the two.
    static std::unique_ptr<SampleConverter> Create(int fromRate, int fromChannels, int toRate,
                                                   int toChannels, QString *error = nullptr);
    ~SampleConverter();

    SampleConverter(const SampleConverter &) = delete;
    SampleConverter &operator=(const SampleConverter &) = delete;

    // Puts whole frames in and hands to `out` what the conversion gives back
    // so far. False when SDL refuses the samples or `out` stopped.
    bool convert(const float *samples, std::size_t count, const Sink &out);
    // No more samples come: hands to `out` the rest of the sound.
    bool finish(const Sink &out);

private:
    SampleConverter(_SDL_AudioStream *stream, int fromRate, int fromChannels, int toRate,
                    int toChannels);
    // Hands on what the stream has made, up to the output frame given.
    bool takeConverted(qint64 upToFrame, const Sink &out);

    _SDL_AudioStream *const m_stream;
    const int m_fromRate;
    const int m_fromChannels;
    const int m_toRate;
    const int m_toChannels;
    std::vector<float> m_converted;
    qint64 m_framesIn = 0;
    qint64 m_framesOut = 0;
};
