#include "desktop/microphonewatcher.h"

#include "desktop/pulselibrary.h"

#include <pulse/context.h>
#include <pulse/glib-mainloop.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

// The resampler a stream gets when it asks only for peaks
// (PA_STREAM_PEAK_DETECT): a level meter, not a listener.
constexpr char PeakMeter[] = "peaks";

// Without libpulse there is no sound server to watch: nothing holds.
pa_glib_mainloop *newMainLoop()
{
    QString error;
    if (LoadPulseLibraries(&error))
        return pa_glib_mainloop_new(nullptr);
    qWarning("The microphone is not watched: %s", qPrintable(error));
    return nullptr;
}

} // namespace

void MicrophoneWatcher::ContextDeleter::operator()(pa_context *context) const
{
    // Nothing may call back into a watcher that is going; disconnecting
    // cancels the listings still under way.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
}

void MicrophoneWatcher::MainLoopDeleter::operator()(pa_glib_mainloop *mainLoop) const
{
    pa_glib_mainloop_free(mainLoop);
}

MicrophoneWatcher::MicrophoneWatcher(QObject *parent)
    : HoldSource(parent)
    , m_mainLoop(newMainLoop())
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &MicrophoneWatcher::connectToServer);
    connectToServer();
}

MicrophoneWatcher::~MicrophoneWatcher()
{
    // The context before the main loop it runs on.
    m_context.reset();
}

void MicrophoneWatcher::connectToServer()
{
    m_context.reset();
    m_listing = m_listAgain = false;
    if (!m_mainLoop)
        return;
    m_context.reset(pa_context_new(pa_glib_mainloop_get_api(m_mainLoop.get()), "Parlowen"));
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context.get(), &MicrophoneWatcher::onState, this);
    pa_context_set_subscribe_callback(m_context.get(), &MicrophoneWatcher::onEvent, this);
    // Where libpulse can see a server appear on the bus, it waits for it
    // instead of failing. Watching is no reason to start a sound server.
    if (pa_context_connect(m_context.get(), nullptr,
                           pa_context_flags_t(PA_CONTEXT_NOFAIL | PA_CONTEXT_NOAUTOSPAWN), nullptr)
        < 0)
        lookAgainLater();
}

void MicrophoneWatcher::lookAgainLater()
{
    // The streams of a server that is gone record nothing. The context is
    // done for; a new one is made later, from the event loop rather than
    // from inside the context's own callback.
    setActive(false);
    pa_context_set_state_callback(m_context.get(), nullptr, nullptr);
    m_retry.start(m_retryMs);
    m_retryMs = std::min(m_retryMs * 2, LastRetryMs);
}

void MicrophoneWatcher::stateChanged()
{
    switch (pa_context_get_state(m_context.get())) {
    case PA_CONTEXT_READY:
        m_retryMs = FirstRetryMs;
        if (pa_operation *subscribed = pa_context_subscribe(
                m_context.get(),
                pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_SOURCE),
                nullptr, nullptr))
            pa_operation_unref(subscribed);
        listStreams();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        lookAgainLater();
        break;
    default:
        break;
    }
}

void MicrophoneWatcher::listStreams()
{
    if (m_listing) {
        m_listAgain = true;
        return;
    }
    m_listing = true;
    m_monitorSources.clear();
    m_recordedSources.clear();
    // The server answers in order: every source is known before the streams
    // are.
    pa_operation *sources = pa_context_get_source_info_list(m_context.get(), &MicrophoneWatcher::onSource, this);
    pa_operation *streams = pa_context_get_source_output_info_list(m_context.get(), &MicrophoneWatcher::onStream, this);
    if (sources)
        pa_operation_unref(sources);
    if (streams)
        pa_operation_unref(streams);
    else
        m_listing = false;
}

void MicrophoneWatcher::sourceListed(const pa_source_info *source)
{
    if (source->monitor_of_sink != PA_INVALID_INDEX)
        m_monitorSources.insert(source->index);
}

void MicrophoneWatcher::streamListed(const pa_source_output_info *stream)
{
    if (stream->corked)
        return;
    if (stream->resample_method && std::strcmp(stream->resample_method, PeakMeter) == 0)
        return;
    static const QByteArray ownProcess = QByteArray::number(::getpid());
    const char *process = pa_proplist_gets(stream->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (process && ownProcess == process)
        return;
    m_recordedSources << stream->source;
}

void MicrophoneWatcher::listingDone()
{
    m_listing = false;
    if (m_listAgain) {
        m_listAgain = false;
        listStreams();
        return;
    }
    setActive(std::any_of(m_recordedSources.cbegin(), m_recordedSources.cend(),
                          [this](uint32_t source) { return !m_monitorSources.contains(source); }));
}

void MicrophoneWatcher::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged(active);
}

void MicrophoneWatcher::onState(pa_context *, void *self)
{
    static_cast<MicrophoneWatcher *>(self)->stateChanged();
}

void MicrophoneWatcher::onEvent(pa_context *, pa_subscription_event_type_t, uint32_t, void *self)
{
    // Only recording streams and sources are subscribed to; whatever
    // changed among them, the whole picture is read again.
    static_cast<MicrophoneWatcher *>(self)->listStreams();
}

void MicrophoneWatcher::onSource(pa_context *, const pa_source_info *source, int eol, void *self)
{
    if (eol == 0)
        static_cast<MicrophoneWatcher *>(self)->sourceListed(source);
}

void MicrophoneWatcher::onStream(pa_context *, const pa_source_output_info *stream, int eol,
                                 void *self)
{
    auto *watcher = static_cast<MicrophoneWatcher *>(self);
    if (eol == 0)
        watcher->streamListed(stream);
    else
        watcher->listingDone();
}
