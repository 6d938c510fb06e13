#pragma once

// A recording stream on the sound server, opened as another program (a call,
// a level meter) would open it: with libpulse on a main loop thread of its
// own, so that it records while the test's event loop does something else.

#include <QByteArray>
#include <QString>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <optional>

class RecordingStream
{
public:
    struct Options
    {
        // The source recorded; empty for the server's default.
        QByteArray source;
        // Only peaks are asked for, as a volume meter asks.
        bool peaksOnly = false;
        // Opened paused.
        bool corked = false;
        // The process the stream says it belongs to; without one, the
        // test's own.
        std::optional<QByteArray> processId;
    };

    RecordingStream() = default;
    RecordingStream(const RecordingStream &) = delete;
    RecordingStream &operator=(const RecordingStream &) = delete;
    ~RecordingStream() { close(); }

    // Opens the stream and waits until the server has it. Empty on
    // success, else why not.
    QString open(const Options &options)
    {
        close();
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0)
            return QStringLiteral("no libpulse main loop");
        pa_threaded_mainloop_lock(m_loop);
        const QString problem = connect(options);
        pa_threaded_mainloop_unlock(m_loop);
        return problem;
    }

    // Starts a paused stream.
    void uncork()
    {
        pa_threaded_mainloop_lock(m_loop);
        if (m_stream)
            pa_operation_unref(pa_stream_cork(m_stream, 0, nullptr, nullptr));
        pa_threaded_mainloop_unlock(m_loop);
    }

    void close()
    {
        if (!m_loop)
            return;
        pa_threaded_mainloop_lock(m_loop);
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_read_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }

private:
    static void wake(void *loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0); }

    // With the main loop locked.
    QString connect(const Options &options)
    {
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "parlowen test recorder");
        pa_context_set_state_callback(m_context, [](pa_context *, void *loop) { wake(loop); }, m_loop);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
            return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state))
                return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
            pa_threaded_mainloop_wait(m_loop);
        }

        const pa_sample_spec spec{PA_SAMPLE_S16LE, 16000, 1};
        pa_proplist *properties = pa_proplist_new();
        if (options.processId)
            pa_proplist_sets(properties, PA_PROP_APPLICATION_PROCESS_ID, options.processId->constData());
        m_stream = pa_stream_new_with_proplist(m_context, "call", &spec, nullptr, properties);
        pa_proplist_free(properties);
        if (!m_stream)
            return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
        pa_stream_set_state_callback(m_stream, [](pa_stream *, void *loop) { wake(loop); }, m_loop);
        // What is recorded is let go, so that it does not pile up.
        pa_stream_set_read_callback(
            m_stream,
            [](pa_stream *stream, size_t, void *) {
                const void *data = nullptr;
                size_t size = 0;
                while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &size) == 0 && size > 0)
                    pa_stream_drop(stream);
            },
            nullptr);
        int flags = PA_STREAM_NOFLAGS;
        if (options.peaksOnly)
            flags |= PA_STREAM_PEAK_DETECT;
        if (options.corked)
            flags |= PA_STREAM_START_CORKED;
        if (pa_stream_connect_record(m_stream, options.source.isEmpty() ? nullptr : options.source.constData(),
                                     nullptr, pa_stream_flags_t(flags))
            < 0)
            return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            if (state == PA_STREAM_READY)
                return {};
            if (!PA_STREAM_IS_GOOD(state))
                return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
            pa_threaded_mainloop_wait(m_loop);
        }
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
};
