#pragma once

#include "sound/sdlaudio.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// Records from the default input device into memory, in the rate and channel
// count asked for; SDL converts from what the device delivers. Recording runs
// on SDL's audio thread until stop(). A take never grows past
// WaveFile::MaxSamples: what comes after is dropped, so a forgotten
// recording cannot eat the machine's memory.
class AudioCapture
{
public:
    // Opens the input device and starts recording. Null, with `error` set,
    // when there is no input device or it refuses the format.
    static std::unique_ptr<AudioCapture> Start(int sampleRate, int channels,
                                               QString *error = nullptr);
    ~AudioCapture();

    AudioCapture(const AudioCapture &) = delete;
    AudioCapture &operator=(const AudioCapture &) = delete;

    // Whole frames recorded so far.
    qint64 framesRecorded() const;

    // Closes the device and hands over the interleaved samples recorded,
    // whole frames only. Later calls return nothing.
    std::vector<float> stop();

private:
    explicit AudioCapture(int channels);
    void take(const float *in, std::size_t count);

    const int m_channels;
    std::atomic<qint64> m_frames{0};
    std::mutex m_mutex;
    std::vector<float> m_samples;

    std::unique_ptr<SdlAudioDevice> m_device;
};
