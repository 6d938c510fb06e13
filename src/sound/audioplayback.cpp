/*
 * Start opens an output device whose callback, fill, copies the wave straight into the device's
 * buffer from an atomic cursor and pads the rest with silence. When the cursor reaches the end,
 * fill sets m_handedOut under m_mutex and wakes any waiter. waitUntilHeard sleeps on that flag and
 * then closes the device. stop() closes the device and sets the flag too, so a waiter always
 * wakes.
 */
#include "sound/audioplayback.h"

#include <algorithm>
#include <utility>

AudioPlayback::AudioPlayback(std::shared_ptr<const WaveData> wave)
    : m_wave(std::move(wave))
    , m_totalSamples(std::size_t(m_wave->frames()) * std::size_t(m_wave->channels))
{
}

std::unique_ptr<AudioPlayback> AudioPlayback::Start(std::shared_ptr<const WaveData> wave,
                                                    QString *error,
                                                    const SdlAudio::StreamLabel &label)
{
    if (!wave) {
        if (error)
            *error = QStringLiteral("There is no wave to play");
        return nullptr;
    }
    std::unique_ptr<AudioPlayback> playback(new AudioPlayback(std::move(wave)));
    AudioPlayback *self = playback.get();
    self->m_device = SdlAudioDevice::Open(
        {.sampleRate = self->m_wave->sampleRate,
         .channels = self->m_wave->channels,
         .callback = [self](float *out, std::size_t count) { self->fill(out, count); },
         .label = label},
        error);
    return self->m_device ? std::move(playback) : nullptr;
}

AudioPlayback::~AudioPlayback()
{
    stop();
}

void AudioPlayback::fill(float *out, std::size_t count)
{
    // Only fill moves the cursor. For example, with 1000 samples left and a call for 1024, 1000
    // are copied, 24 zeroes follow and the end is marked.
    const std::size_t next = m_nextSample.load(std::memory_order_relaxed);
    const std::size_t n = std::min(count, m_totalSamples - next);
    std::copy_n(m_wave->samples.data() + next, n, out);
    std::fill(out + n, out + count, 0.0f);
    m_nextSample.store(next + n, std::memory_order_relaxed);
    // Once at the end, each later call copies nothing and writes only silence; markHandedOut then
    // finds the flag set and does nothing.
    if (next + n == m_totalSamples)
        markHandedOut();
}

void AudioPlayback::markHandedOut()
{
    std::lock_guard lock(m_mutex);
    if (!m_handedOut) {
        m_handedOut = true;
        m_handedOutChanged.notify_all();
    }
}

qint64 AudioPlayback::positionFrames() const
{
    return qint64(m_nextSample.load(std::memory_order_relaxed)) / m_wave->channels;
}

bool AudioPlayback::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_handedOut;
}

bool AudioPlayback::waitUntilHeard(std::stop_token cancel)
{
    bool handedOut = false;
    {
        std::unique_lock lock(m_mutex);
        // With a stop token, the wait returns the predicate's value, so it is false when the
        // cancel came before the last frame was handed out.
        handedOut = m_handedOutChanged.wait(lock, cancel, [this] { return m_handedOut; });
    }
    // Closing lets SDL play out what the device still holds, unless the
    // wait was cut short, in which case it is cut off with the rest.
    stop();
    return handedOut && !cancel.stop_requested();
}

void AudioPlayback::stop()
{
    // Not under m_mutex, which the callback may be waiting for.
    if (m_device)
        m_device->close();
    markHandedOut();
}
