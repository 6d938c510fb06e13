#pragma once

#include "desktop/holdsource.h"

#include <pulse/def.h>

#include <QSet>
#include <QTimer>

#include <memory>

struct pa_context;
struct pa_glib_mainloop;
struct pa_source_info;
struct pa_source_output_info;

// Whether the microphone is in use: on while the sound server has a
// recording stream open that is a call rather than a level meter. A stream
// does not count when it records the monitor of an output (what is played,
// not what is said), when it only measures peaks (the meters of a volume
// control), while it is corked, or when it is the program's own recording.
//
// libpulse runs on the GLib main context that Qt's event loop already
// turns, and the server announces every change of its recording streams and
// sources; each one brings a fresh listing of both. Without a sound server
// the microphone is simply not in use. Where libpulse can see a server
// appear on the session bus it waits for one; otherwise, and after a server
// went away, the watcher looks again after 1 s, then less often, up to once
// in 30 s.
class MicrophoneWatcher : public HoldSource
{
    Q_OBJECT

public:
    static constexpr int FirstRetryMs = 1000;
    static constexpr int LastRetryMs = 30000;

    explicit MicrophoneWatcher(QObject *parent = nullptr);
    ~MicrophoneWatcher() override;

    bool isActive() const override { return m_active; }

private:
    struct ContextDeleter
    {
        void operator()(pa_context *context) const;
    };
    struct MainLoopDeleter
    {
        void operator()(pa_glib_mainloop *mainLoop) const;
    };

    void connectToServer();
    void stateChanged();
    void lookAgainLater();
    void listStreams();
    void sourceListed(const pa_source_info *source);
    void streamListed(const pa_source_output_info *stream);
    void listingDone();
    void setActive(bool active);

    static void onState(pa_context *context, void *self);
    static void onEvent(pa_context *context, pa_subscription_event_type_t event, uint32_t index,
                        void *self);
    static void onSource(pa_context *context, const pa_source_info *source, int eol, void *self);
    static void onStream(pa_context *context, const pa_source_output_info *stream, int eol,
                         void *self);

    std::unique_ptr<pa_glib_mainloop, MainLoopDeleter> m_mainLoop;
    std::unique_ptr<pa_context, ContextDeleter> m_context;
    QTimer m_retry;
    int m_retryMs = FirstRetryMs;

    // One listing at a time; a change during it asks for another after it.
    bool m_listing = false;
    bool m_listAgain = false;
    QSet<uint32_t> m_monitorSources;
    // The sources recorded by the streams that would be a call, unless the
    // source turns out to be a monitor.
    QList<uint32_t> m_recordedSources;

    bool m_active = false;
};
