#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// The one place in the program that talks to SDL's audio. SDL is brought up
// on first use; SDL_AUDIODRIVER chooses the driver as usual. The sound server
// (PulseAudio, PipeWire) shows every stream of the program under the name
// "Parlowen".
namespace SdlAudio {

// False when there is no usable audio driver at all; `error` then says why.
bool IsAvailable(QString *error = nullptr);
QString DriverName();

// How the sound server's mixer shows one play: a stream with this name (an
// event's name) in this role (such as "event" for a reminder). An empty field
// leaves SDL's default, or the user's SDL_AUDIO_DEVICE_STREAM_* setting.
struct StreamLabel
{
    QString name;
    QString role;
};

// The names SDL held when it last opened a device, read back from its hints
// right after the opening; empty where none was set.
struct DeviceNames
{
    QString appName;
    QString deviceAppName;
    QString streamName;
    QString streamRole;
};
DeviceNames NamesAtLastOpening();

// Makes an output device that may choose its format offer this rate and
// channel count only, as some hardware does, whatever the sound asks for.
// 0 and 0 let the device take what it is asked for again.
void SetOutputFormatForTesting(int sampleRate, int channels);

} // namespace SdlAudio

// One open SDL audio device for 32-bit float samples, on the default output
// or input. Its samples pass either through SDL's own queue (queue(),
// queuedFrames()) or, where a callback is given, through that callback on
// SDL's audio thread.
class SdlAudioDevice
{
public:
    enum class Direction { Output, Input };

    // Fills (output) or takes (input) `count` interleaved samples, whole
    // frames, on SDL's audio thread.
    using Callback = std::function<void(float *samples, std::size_t count)>;

    struct Request
    {
        Direction direction = Direction::Output;
        int sampleRate = 0;
        int channels = 0;
        // None: the samples go through SDL's queue.
        Callback callback{};
        SdlAudio::StreamLabel label{};
        // Lets an output device run at its own rate and channel count rather
        // than have SDL convert on its audio thread; the caller then converts.
        bool deviceChoosesFormat = false;
        // Otherwise the device waits, paused, for start().
        bool startAtOnce = true;
    };

    // Null, with `error` set, when SDL's audio is unavailable, the format is
    // none a device can take, or the device cannot be opened.
    static std::unique_ptr<SdlAudioDevice> Open(Request request, QString *error = nullptr);
    ~SdlAudioDevice();

    SdlAudioDevice(const SdlAudioDevice &) = delete;
    SdlAudioDevice &operator=(const SdlAudioDevice &) = delete;

    // The format the device runs at: the one asked for, unless it chose.
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    // The frames SDL's audio thread moves at a time.
    int bufferFrames() const { return m_bufferFrames; }

    void start();

    // Queue only: adds whole frames of interleaved samples to SDL's queue.
    // False once the device is closed, or when SDL refuses them.
    bool queue(const float *samples, std::size_t count);
    // Queue only: frames queued and not yet handed to the device.
    std::int64_t queuedFrames() const;

    // Closes the device; the sound it has been handed plays out, what is
    // still queued is dropped. Any thread may close it, more than once: the
    // callback has run for the last time when this returns.
    void close();

private:
    explicit SdlAudioDevice(Callback callback);
    static void runCallback(void *user, std::uint8_t *stream, int length);

    const Callback m_callback;
    std::atomic<std::uint32_t> m_id{0};
    int m_sampleRate = 0;
    int m_channels = 0;
    int m_bufferFrames = 0;
};
