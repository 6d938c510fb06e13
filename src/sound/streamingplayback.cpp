#include "sound/streamingplayback.h"

#include "platform/interruptiblesleep.h"
#include "sound/sampleconverter.h"

#include <algorithm>
#include <utility>

StreamingPlayback::StreamingPlayback(std::unique_ptr<SdlAudioDevice> device,
                                     std::unique_ptr<SampleConverter> converter)
    : m_device(std::move(device))
    , m_converter(std::move(converter))
    , m_queueFrames(std::max<qint64>(qint64(m_device->sampleRate()) * QueueLength.count() / 1000,
                                     2 * qint64(m_device->bufferFrames())))
{
}

std::unique_ptr<StreamingPlayback> StreamingPlayback::Open(int sampleRate, int channels,
                                                           const SdlAudio::StreamLabel &label,
                                                           QString *error)
{
    std::unique_ptr<SdlAudioDevice> device = SdlAudioDevice::Open(
        {.sampleRate = sampleRate,
         .channels = channels,
         .label = label,
         // Converted here rather than on SDL's audio thread, where the end
         // of the sound would be lost (see SampleConverter::finish()).
         .deviceChoosesFormat = true,
         // Started by the first write, so that it begins with sound, not
         // with a gap while the queue fills.
         .startAtOnce = false},
        error);
    if (!device)
        return nullptr;
    std::unique_ptr<SampleConverter> converter;
    if (device->sampleRate() != sampleRate || device->channels() != channels) {
        converter = SampleConverter::Create(sampleRate, channels, device->sampleRate(),
                                            device->channels(), error);
        if (!converter)
            return nullptr;
    }
    return std::unique_ptr<StreamingPlayback>(
        new StreamingPlayback(std::move(device), std::move(converter)));
}

StreamingPlayback::~StreamingPlayback()
{
    stop();
}

bool StreamingPlayback::write(const float *samples, std::size_t count, std::stop_token cancel)
{
    if (!m_converter)
        return enqueue(samples, count, cancel);
    return m_converter->convert(samples, count, queueing(cancel));
}

SampleConverter::Sink StreamingPlayback::queueing(std::stop_token cancel)
{
    return [this, cancel](const float *samples, std::size_t count) {
        return enqueue(samples, count, cancel);
    };
}

bool StreamingPlayback::enqueue(const float *samples, std::size_t count, std::stop_token cancel)
{
    // Whole frames only, so that a channel never slips into the next.
    const auto channels = std::size_t(m_device->channels());
    count -= count % channels;
    while (count > 0) {
        // Half the queue at most at a time: the writer wakes about once a
        // block, not once a device buffer.
        const qint64 frames = std::min<qint64>(qint64(count / channels), m_queueFrames / 2);
        if (!waitUntilQueuedAtMost(m_queueFrames - frames, cancel))
            return false;
        const std::size_t n = std::size_t(frames) * channels;
        if (!m_device->queue(samples, n))
            return false;
        if (!std::exchange(m_started, true))
            m_device->start();
        samples += n;
        count -= n;
    }
    return true;
}

bool StreamingPlayback::waitUntilQueuedAtMost(qint64 frames, std::stop_token cancel)
{
    using namespace std::chrono;
    // SDL's queue tells no one when it has drained, so the writer sleeps
    // about as long as the excess takes to play and looks again; the device
    // takes a buffer at a time, so no shorter than that.
    const qint64 rate = m_device->sampleRate();
    for (;;) {
        const qint64 excess = m_device->queuedFrames() - frames;
        if (excess <= 0)
            return !cancel.stop_requested();
        const qint64 wait = std::max<qint64>(excess, m_device->bufferFrames());
        if (!SleepFor(milliseconds((wait * 1000 + rate - 1) / rate), cancel))
            return false;
    }
}

bool StreamingPlayback::finish(std::stop_token cancel)
{
    const bool allQueued = !m_converter || m_converter->finish(queueing(cancel));
    const bool heard = allQueued && waitUntilQueuedAtMost(0, cancel);
    // Closing lets SDL play out what the device still holds, unless the
    // wait was cut short, in which case the queue is dropped with the rest.
    stop();
    return heard && !cancel.stop_requested();
}

void StreamingPlayback::stop()
{
    m_device->close();
}
