#pragma once

#include "sound/sampleconverter.h"
#include "sound/sdlaudio.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <memory>
#include <stop_token>

// Plays a sound that arrives a block at a time on the default output device:
// the caller writes interleaved samples into SDL's queue, which SDL's audio
// thread drains. The samples come in the rate and channel count given to
// Open(); where the device runs at another, they are converted on the
// writer's thread. One thread writes, finishes and stops.
class StreamingPlayback
{
public:
    // How much sound the queue holds at most, whatever the file's length.
    static constexpr std::chrono::milliseconds QueueLength{300};

    // Opens the device, not yet playing. Null, with `error` set, when it
    // cannot be opened.
    static std::unique_ptr<StreamingPlayback> Open(int sampleRate, int channels,
                                                   const SdlAudio::StreamLabel &label,
                                                   QString *error = nullptr);
    ~StreamingPlayback();

    StreamingPlayback(const StreamingPlayback &) = delete;
    StreamingPlayback &operator=(const StreamingPlayback &) = delete;

    // Queues whole frames of interleaved samples, waiting while the queue is
    // full; the device starts with the first write. False when a stop on
    // `cancel` cut the wait short, or the device is closed.
    bool write(const float *samples, std::size_t count, std::stop_token cancel);

    // No more samples come: blocks until the last one has been heard, then
    // closes the device. A stop on `cancel` cuts the sound off and returns
    // false.
    bool finish(std::stop_token cancel);

    // Cuts the sound off and closes the device; idempotent.
    void stop();

private:
    StreamingPlayback(std::unique_ptr<SdlAudioDevice> device,
                      std::unique_ptr<SampleConverter> converter);
    // Queues samples in the device's own format.
    bool enqueue(const float *samples, std::size_t count, std::stop_token cancel);
    // What the converter makes goes to enqueue().
    SampleConverter::Sink queueing(std::stop_token cancel);
    // Waits, as long as the sound takes to play, until no more than `frames`
    // are queued.
    bool waitUntilQueuedAtMost(qint64 frames, std::stop_token cancel);

    std::unique_ptr<SdlAudioDevice> m_device;
    // Null where the device takes the sound as it comes.
    std::unique_ptr<SampleConverter> m_converter;
    qint64 m_queueFrames = 0;
    bool m_started = false;
};
