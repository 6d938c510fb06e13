#pragma once

#include "sound/sdlaudio.h"
#include "sound/wavefile.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stop_token>

// Plays one wave held in memory on the default output device, in the wave's
// own rate and channel count; SDL converts for the device where it must.
// Playing runs on SDL's audio thread, straight from the wave, so the caller
// is free to do other things, ask for the position, wait for the end or stop.
class AudioPlayback
{
public:
    // Opens the device and starts playing. Null, with `error` set, when the
    // device cannot be opened for the wave.
    static std::unique_ptr<AudioPlayback> Start(std::shared_ptr<const WaveData> wave,
                                                QString *error = nullptr,
                                                const SdlAudio::StreamLabel &label = {});
    ~AudioPlayback();

    AudioPlayback(const AudioPlayback &) = delete;
    AudioPlayback &operator=(const AudioPlayback &) = delete;

    // Frames handed to the device so far.
    qint64 positionFrames() const;
    // Every frame has been handed to the device (or playing was stopped).
    bool isFinished() const;

    // Blocks until the last frame has been heard, then closes the device.
    // A stop requested on `cancel` cuts the sound off and returns false.
    bool waitUntilHeard(std::stop_token cancel = {});

    // Cuts the sound off and closes the device; idempotent, from any thread.
    void stop();

private:
    explicit AudioPlayback(std::shared_ptr<const WaveData> wave);
    void fill(float *out, std::size_t count);
    void markHandedOut();

    std::shared_ptr<const WaveData> m_wave;
    std::size_t m_totalSamples = 0; // of whole frames only
    std::atomic<std::size_t> m_nextSample{0};

    mutable std::mutex m_mutex;
    std::condition_variable_any m_handedOutChanged;
    bool m_handedOut = false;

    std::unique_ptr<SdlAudioDevice> m_device;
};
