#include "sound/wavestream.h"

#include "sound/sndfilelibrary.h"
#include "sound/stopawarefile.h"
#include "sound/wavefile.h"

namespace {

// libsndfile reads a played file through these, so that a stop can end a
// read that waits for a slow source.
sf_count_t streamLength(void *user)
{
    // A pipe has no length: it is taken to be as long as it could be, so
    // that the reader reads on until the source ends.
    constexpr sf_count_t UnknownLength = sf_count_t(1) << 60;
    return static_cast<StopAwareFile *>(user)->size().value_or(UnknownLength);
}

sf_count_t streamSeek(sf_count_t offset, int whence, void *user)
{
    return static_cast<StopAwareFile *>(user)->seek(offset, whence);
}

sf_count_t streamRead(void *data, sf_count_t count, void *user)
{
    return static_cast<StopAwareFile *>(user)->read(static_cast<char *>(data), count);
}

sf_count_t streamTell(void *user)
{
    return static_cast<StopAwareFile *>(user)->pos();
}

SF_VIRTUAL_IO streamIo{streamLength, streamSeek, streamRead, nullptr, streamTell};

} // namespace

std::unique_ptr<WaveStream> WaveStream::Open(const QString &path, std::stop_token stop,
                                             std::stop_token stopWaiting, QString *error,
                                             bool *stalled)
{
    if (stalled)
        *stalled = false;
    if (!SndfileLibrary().load(error))
        return nullptr;
    std::unique_ptr<WaveStream> stream(new WaveStream);
    stream->m_file = StopAwareFile::Open(path, std::move(stop), std::move(stopWaiting), error);
    if (!stream->m_file)
        return nullptr;
    stream->m_sndfile = SndfileHandle(streamIo, stream->m_file.get());
    const bool opened = stream->m_sndfile.rawHandle() != nullptr;
    if (opened && WaveFile::IsSupportedFormat(stream->channels(), stream->sampleRate()))
        return stream;
    if (error) {
        *error = opened ? QStringLiteral("Unsupported channel count or sample rate")
                        : QString::fromUtf8(stream->m_sndfile.strError());
    }
    if (stalled)
        *stalled = stream->m_file->stalled();
    return nullptr;
}

WaveStream::~WaveStream() = default;

bool WaveStream::stalled() const
{
    return m_file->stalled();
}

qint64 WaveStream::read(float *out, qint64 frames)
{
    if (frames <= 0 || m_failed)
        return 0;
    const sf_count_t got = m_sndfile.readf(out, frames);
    if (got < 0 || m_sndfile.error() != SF_ERR_NO_ERROR)
        m_failed = true;
    if (got <= 0)
        return 0;
    WaveFile::HoldToFullScale(std::span(out, std::size_t(got) * std::size_t(channels())));
    return got;
}
