#pragma once

#include <QString>

#include <sndfile.hh>

#include <memory>
#include <stop_token>

class StopAwareFile;

// Reads a sound file a block at a time, for playing a file of any length
// without holding it in memory. Every format libsndfile reads is taken (WAV,
// FLAC, Ogg Vorbis and Opus, MP3, AIFF...), and so is a source that cannot
// seek, such as a named pipe. A stop requested on the token given to Open()
// ends a read at once, also one that waits for a slow source; one requested
// on `stopWaiting` ends a read only where the source has nothing at hand.
class WaveStream
{
public:
    // Null, with `error` set, when the file cannot be opened, is not a sound
    // file, or has a channel count or rate outside WaveFile's bounds, and
    // with `stalled` set when the cause was a source that had nothing at
    // hand once `stopWaiting` had been requested.
    static std::unique_ptr<WaveStream> Open(const QString &path, std::stop_token stop,
                                            std::stop_token stopWaiting = {},
                                            QString *error = nullptr, bool *stalled = nullptr);
    ~WaveStream();

    WaveStream(const WaveStream &) = delete;
    WaveStream &operator=(const WaveStream &) = delete;

    int sampleRate() const { return m_sndfile.samplerate(); }
    int channels() const { return m_sndfile.channels(); }

    // Reads up to `frames` whole frames of interleaved samples, held to
    // -1..1 as WaveFile::Read() holds them. Fewer at the end of the file, at
    // a read error or a stop; 0 once there is nothing more.
    qint64 read(float *out, qint64 frames);
    // The file ended early because its source had nothing at hand once
    // `stopWaiting` had been requested.
    bool stalled() const;

private:
    WaveStream() = default;

    // Declared first: libsndfile reads through it until the handle goes.
    std::unique_ptr<StopAwareFile> m_file;
    SndfileHandle m_sndfile;
    bool m_failed = false;
};
