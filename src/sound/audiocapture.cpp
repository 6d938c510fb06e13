/*
 * Start opens an input device whose callback, take, runs on SDL's audio thread and appends samples
 * to m_samples under m_mutex, then publishes the frame count through an atomic that framesRecorded
 * reads without the lock. stop() closes the device before it takes the lock, so the callback is
 * finished before the buffer is handed over and emptied.
 */
#include "sound/audiocapture.h"

#include "sound/wavefile.h"

#include <algorithm>
#include <utility>

AudioCapture::AudioCapture(int channels)
    : m_channels(channels)
{
}

std::unique_ptr<AudioCapture> AudioCapture::Start(int sampleRate, int channels, QString *error)
{
    std::unique_ptr<AudioCapture> capture(new AudioCapture(channels));
    AudioCapture *self = capture.get();
    self->m_device = SdlAudioDevice::Open(
        {.direction = SdlAudioDevice::Direction::Input,
         .sampleRate = sampleRate,
         .channels = channels,
         .callback = [self](float *in, std::size_t count) { self->take(in, count); }},
        error);
    return self->m_device ? std::move(capture) : nullptr;
}

AudioCapture::~AudioCapture()
{
    stop();
}

void AudioCapture::take(const float *in, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    // The block is cut to the room left and then to whole frames: with two channels and room for 5
    // samples, a block of 8 becomes 5, then 4.
    const std::size_t room = std::size_t(WaveFile::MaxSamples) - m_samples.size();
    count = std::min(count, room);
    count -= count % std::size_t(m_channels);
    m_samples.insert(m_samples.end(), in, in + count);
    m_frames.store(qint64(m_samples.size()) / m_channels, std::memory_order_relaxed);
}

qint64 AudioCapture::framesRecorded() const
{
    return m_frames.load(std::memory_order_relaxed);
}

std::vector<float> AudioCapture::stop()
{
    // Not under m_mutex, which the callback may be waiting for.
    if (m_device)
        m_device->close();
    std::lock_guard lock(m_mutex);
    return std::exchange(m_samples, {});
}
