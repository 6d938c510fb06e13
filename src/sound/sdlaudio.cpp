#include "sound/sdlaudio.h"

#include "sound/sdllibrary.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <mutex>
#include <utility>

namespace {

// The name under which the sound server lists the program's streams.
constexpr char ProgramName[] = "Parlowen";

// SDL's audio subsystem for the life of the process.
struct Subsystem
{
    bool ok = false;
    QString error;
    QString driver;

    Subsystem()
    {
        if (!SdlLibrary().load(&error))
            return;
        // Audio pulls in SDL's event subsystem; Ctrl+C must still end the
        // program as it does without sound.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Read when SDL connects to the sound server, which is now.
        SDL_SetHint(SDL_HINT_APP_NAME, ProgramName);
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, ProgramName);
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (ok)
            driver = QString::fromUtf8(SDL_GetCurrentAudioDriver());
        else
            error = QString::fromUtf8(SDL_GetError());
    }
    ~Subsystem()
    {
        if (ok)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

// SDL keeps some state per calling thread (its error text) and frees it by
// itself only for threads it started; a playback worker's would be left
// behind when the worker ends.
struct ThreadStateRelease
{
    ~ThreadStateRelease()
    {
        if (SdlLibrary().load())
            SDL_TLSCleanup();
    }
};

Subsystem &subsystem()
{
    static Subsystem instance;
    static thread_local ThreadStateRelease releaseOnThreadExit;
    (void)releaseOnThreadExit;
    return instance;
}

// Device opening and closing may come from the user-interface thread and
// from a playback worker at the same time.
std::mutex &deviceMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A device buffer of about 20 ms: short enough that the end of a sound is
// heard soon after it was handed over.
Uint16 deviceBufferFrames(int sampleRate)
{
    const auto wanted = std::clamp<unsigned>(unsigned(sampleRate / 50), 256u, 8192u);
    return Uint16(std::bit_ceil(wanted));
}

// Guarded by deviceMutex().
SdlAudio::DeviceNames lastOpenedNames;
int forcedOutputRate = 0;
int forcedOutputChannels = 0;

QString hintText(const char *name)
{
    return QString::fromUtf8(SDL_GetHint(name));
}

// SDL reads the stream hints while it opens a device; they are process-wide,
// so they are set under the same lock as the opening.
void setStreamHint(const char *name, const QString &value)
{
    if (value.isEmpty())
        SDL_ResetHint(name);
    else
        SDL_SetHint(name, value.toUtf8().constData());
}

// SDL 2.26 hands the stream role to PipeWire only. With PulseAudio it opens
// a connection of its own for each device, which libpulse labels, as it
// connects, with the properties named by PULSE_PROP_* in the environment; the
// server passes a client's properties on to its streams. So the role goes
// there for the time of one opening, under the device lock, and only a device
// opened with a role (an event's play) carries it. The editor's preview and
// recording carry none, as on PipeWire: the user started them and is
// listening, so they are no reminder that the mixer or the server's role
// policies should treat as an event sound. No program started later inherits
// the variable, and a role the user put there for the whole program is left
// alone. (Qt's own readers of the environment take the lock qputenv() takes;
// nothing else in the program reads this variable.)
class PulseClientRole
{
public:
    explicit PulseClientRole(const QString &role)
    {
        if (role.isEmpty() || qEnvironmentVariableIsSet(Variable))
            return;
        qputenv(Variable, role.toUtf8());
        m_set = true;
    }
    ~PulseClientRole()
    {
        if (m_set)
            qunsetenv(Variable);
    }

    PulseClientRole(const PulseClientRole &) = delete;
    PulseClientRole &operator=(const PulseClientRole &) = delete;

private:
    static constexpr char Variable[] = "PULSE_PROP_media.role";
    bool m_set = false;
};

} // namespace

namespace SdlAudio {

bool IsAvailable(QString *error)
{
    const Subsystem &s = subsystem();
    if (!s.ok && error)
        *error = s.error;
    return s.ok;
}

QString DriverName()
{
    return subsystem().driver;
}

DeviceNames NamesAtLastOpening()
{
    std::lock_guard lock(deviceMutex());
    return lastOpenedNames;
}

void SetOutputFormatForTesting(int sampleRate, int channels)
{
    std::lock_guard lock(deviceMutex());
    forcedOutputRate = sampleRate;
    forcedOutputChannels = channels;
}

} // namespace SdlAudio

SdlAudioDevice::SdlAudioDevice(Callback callback)
    : m_callback(std::move(callback))
{
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(Request request, QString *error)
{
    if (!SdlAudio::IsAvailable(error))
        return nullptr;
    if (request.channels < 1 || request.channels > 255 || request.sampleRate <= 0) {
        if (error)
            *error = QStringLiteral("No sound device takes %1 channels at %2 Hz")
                         .arg(request.channels)
                         .arg(request.sampleRate);
        return nullptr;
    }

    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(std::move(request.callback)));
    std::lock_guard lock(deviceMutex());
    SDL_AudioSpec wanted{};
    wanted.freq = request.sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = Uint8(request.channels);
    if (device->m_callback) {
        wanted.callback = &SdlAudioDevice::runCallback;
        wanted.userdata = device.get();
    }
    const bool isOutput = request.direction == Direction::Output;
    int allowedChanges = 0;
    if (isOutput && request.deviceChoosesFormat) {
        allowedChanges = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
        if (forcedOutputRate > 0 && forcedOutputChannels > 0) {
            wanted.freq = forcedOutputRate;
            wanted.channels = Uint8(forcedOutputChannels);
        }
    }
    wanted.samples = deviceBufferFrames(wanted.freq);

    setStreamHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, request.label.name);
    setStreamHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, request.label.role);
    const PulseClientRole pulseRole(request.label.role);
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, isOutput ? 0 : 1, &wanted, &obtained, allowedChanges);
    if (id == 0) {
        if (error)
            *error = QString::fromUtf8(SDL_GetError());
        return nullptr;
    }
    lastOpenedNames = {hintText(SDL_HINT_APP_NAME), hintText(SDL_HINT_AUDIO_DEVICE_APP_NAME),
                       hintText(SDL_HINT_AUDIO_DEVICE_STREAM_NAME),
                       hintText(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE)};
    device->m_id = id;
    device->m_sampleRate = obtained.freq;
    device->m_channels = obtained.channels;
    device->m_bufferFrames = obtained.samples;
    if (request.startAtOnce)
        device->start();
    return device;
}

SdlAudioDevice::~SdlAudioDevice()
{
    close();
}

void SdlAudioDevice::runCallback(void *user, std::uint8_t *stream, int length)
{
    static_cast<SdlAudioDevice *>(user)->m_callback(reinterpret_cast<float *>(stream),
                                                    std::size_t(length) / sizeof(float));
}

void SdlAudioDevice::start()
{
    if (const SDL_AudioDeviceID id = m_id.load())
        SDL_PauseAudioDevice(id, 0);
}

bool SdlAudioDevice::queue(const float *samples, std::size_t count)
{
    const SDL_AudioDeviceID id = m_id.load();
    return id != 0 && SDL_QueueAudio(id, samples, Uint32(count * sizeof(float))) == 0;
}

std::int64_t SdlAudioDevice::queuedFrames() const
{
    const SDL_AudioDeviceID id = m_id.load();
    if (id == 0)
        return 0;
    return std::int64_t(SDL_GetQueuedAudioSize(id) / (std::uint32_t(m_channels) * sizeof(float)));
}

void SdlAudioDevice::close()
{
    // Closing joins SDL's audio thread, which may be waiting in the callback
    // for a lock its owner holds: owners close without holding their locks.
    // A second closer waits here until the first is done.
    std::lock_guard lock(deviceMutex());
    if (const SDL_AudioDeviceID id = m_id.exchange(0))
        SDL_CloseAudioDevice(id);
}
