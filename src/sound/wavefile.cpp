/*
 * Reads and writes sound files for WaveFile through libsndfile. Every byte goes through a
 * QIODevice by way of one virtual I/O table, so a file, a memory buffer and a QSaveFile all share
 * one path. A read loads the library, opens a handle and checks channels and rate against the
 * bounds. It then reads fixed chunks into floats under a cap on total samples and holds them to
 * full scale at the end. A write checks tag lengths and format first, puts tags before samples,
 * and commits the QSaveFile only after the handle has closed.
 */
#include "sound/wavefile.h"

#include "sound/sndfilelibrary.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <sndfile.hh>

#include <algorithm>
#include <cmath>
#include <utility>

// Integer division truncates: 33 frames at 22,050 Hz come to 1 ms, and 22,050 frames to 1,000 ms.
std::chrono::milliseconds WaveData::duration() const
{
    // A default wave has rate 0, so it gets a zero duration instead of a division by zero.
    if (sampleRate <= 0)
        return {};
    return std::chrono::milliseconds(frames() * 1000 / sampleRate);
}

namespace {

// libsndfile reads and writes through these, so files, memory and
// QSaveFile all take the same road.
sf_count_t deviceLength(void *user)
{
    return static_cast<QIODevice *>(user)->size();
}

sf_count_t deviceSeek(sf_count_t offset, int whence, void *user)
{
    auto *device = static_cast<QIODevice *>(user);
    // SEEK_SET keeps the offset as it is; the other two modes add the current position or the
    // size. The result is the new position, or -1 for libsndfile.
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target += device->pos();
    else if (whence == SEEK_END)
        target += device->size();
    if (target < 0 || !device->seek(target))
        return -1;
    return device->pos();
}

sf_count_t deviceRead(void *data, sf_count_t count, void *user)
{
    // A failed read counts as 0 bytes, which libsndfile takes as the end of the data; Read() then
    // looks at the handle's error state.
    const qint64 n = static_cast<QIODevice *>(user)->read(static_cast<char *>(data), count);
    return n < 0 ? 0 : n;
}

sf_count_t deviceWrite(const void *data, sf_count_t count, void *user)
{
    const qint64 n = static_cast<QIODevice *>(user)->write(static_cast<const char *>(data), count);
    return n < 0 ? 0 : n;
}

sf_count_t deviceTell(void *user)
{
    return static_cast<QIODevice *>(user)->pos();
}

// The user pointer given with this table is always a QIODevice, which each callback casts back.
SF_VIRTUAL_IO deviceIo{deviceLength, deviceSeek, deviceRead, deviceWrite, deviceTell};

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The handle exists even where the file did not open; its text then says
// why it did not.
bool opened(SndfileHandle &file, QString *error)
{
    if (file.rawHandle())
        return true;
    setError(error, QString::fromUtf8(file.strError()));
    return false;
}

// Tags go in before the samples: formats that keep them in the header
// cannot take them afterwards.
bool setTags(SndfileHandle &file, const WaveFile::Tags &tags)
{
    // Empty tags are skipped, so an absent tag is never written as an empty string.
    const std::pair<int, const QString *> strings[] = {
        {SF_STR_COMMENT, &tags.comment},
        {SF_STR_SOFTWARE, &tags.software},
    };
    for (const auto &[type, text] : strings) {
        if (!text->isEmpty() && file.setString(type, text->toUtf8().constData()) != 0)
            return false;
    }
    return true;
}

// The library signs the software tag with its own name and version.
QString withoutLibrarySignature(QString software)
{
    // Removes a trailing " (libsndfile-…)", with its leading space if present, so the software tag
    // reads back as it was written.
    static const QRegularExpression signature(QStringLiteral(" ?\\(libsndfile-[^)]*\\)$"));
    return software.remove(signature);
}

} // namespace

namespace WaveFile {

bool IsSupportedFormat(int channels, int sampleRate)
{
    return channels >= 1 && channels <= MaxChannels && sampleRate >= MinSampleRate
        && sampleRate <= MaxSampleRate;
}

void HoldToFullScale(std::span<float> samples)
{
    for (float &sample : samples)
        sample = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
}

std::optional<WaveData> Read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return std::nullopt;
    }
    return Read(file, error);
}

std::optional<WaveData> ReadFromMemory(QByteArrayView bytes, QString *error)
{
    // QBuffer works only on a QByteArray, so the view's bytes are copied once and live until the
    // read returns.
    QByteArray copy = bytes.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return Read(buffer, error);
}

std::optional<WaveData> Read(QIODevice &device, QString *error)
{
    if (!SndfileLibrary().load(error))
        return std::nullopt;
    SndfileHandle file(deviceIo, &device);
    if (!opened(file, error))
        return std::nullopt;
    if (!IsSupportedFormat(file.channels(), file.samplerate())) {
        setError(error, QStringLiteral("Unsupported channel count or sample rate"));
        return std::nullopt;
    }

    WaveData wave;
    wave.sampleRate = file.samplerate();
    wave.channels = file.channels();
    wave.format = file.format();

    // The header's frame count is only a hint: it may be wrong, or huge.
    const qint64 maxFrames = MaxSamples / wave.channels;
    if (file.frames() > 0)
        wave.samples.reserve(std::size_t(std::min<qint64>(file.frames(), maxFrames)) * wave.channels);

    // Reading by chunks checks the length as the data really arrives, not as the header claims it.
    constexpr sf_count_t ChunkFrames = 4096;
    std::vector<float> chunk(std::size_t(ChunkFrames) * wave.channels);
    for (;;) {
        const sf_count_t got = file.readf(chunk.data(), ChunkFrames);
        if (got <= 0)
            break;
        // Checked before inserting, so the vector never grows past the cap even for a moment.
        if (wave.frames() + got > maxFrames) {
            setError(error, QStringLiteral("The wave is too long"));
            return std::nullopt;
        }
        wave.samples.insert(wave.samples.end(), chunk.begin(), chunk.begin() + got * wave.channels);
    }
    // readf returns 0 both at the end and on an error, so the handle's error state tells the two
    // apart.
    if (file.error() != SF_ERR_NO_ERROR) {
        setError(error, QString::fromUtf8(file.strError()));
        return std::nullopt;
    }
    // Done once over the whole wave after reading, so every caller gets samples in -1..1.
    HoldToFullScale(wave.samples);
    return wave;
}

bool Write(const QString &path, const WaveData &wave, QString *error)
{
    return Write(path, wave, Tags{}, error);
}

bool Write(const QString &path, const WaveData &wave, const Tags &tags, QString *error)
{
    // Checked before the library loads or the file opens, so a refused tag leaves no trace on
    // disk.
    if (tags.comment.toUtf8().size() > MaxCommentBytes || tags.software.toUtf8().size() > MaxSoftwareBytes) {
        setError(error, QStringLiteral("The text to store in the file is too long"));
        return false;
    }
    if (!IsSupportedFormat(wave.channels, wave.sampleRate)) {
        setError(error, QStringLiteral("Unsupported channel count or sample rate"));
        return false;
    }
    if (!SndfileLibrary().load(error))
        return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, out.errorString());
        return false;
    }
    {
        // A format of 0, as on a synthesised wave, becomes 16-bit PCM WAV.
        SndfileHandle file(deviceIo, &out, SFM_WRITE,
                           wave.format != 0 ? wave.format : (SF_FORMAT_WAV | SF_FORMAT_PCM_16),
                           wave.channels, wave.sampleRate);
        if (!opened(file, error))
            return false;
        // Clips floats beyond full scale when they become integers instead of letting them wrap.
        file.command(SFC_SET_CLIPPING, nullptr, SF_TRUE);
        // Tags must go in first, and a short frame count counts as failure. Returning here drops
        // the QSaveFile uncommitted, so an existing file stays as it was.
        if (!setTags(file, tags) || file.writef(wave.samples.data(), wave.frames()) != wave.frames()) {
            setError(error, QString::fromUtf8(file.strError()));
            return false;
        }
    } // closing writes the final header
    // Runs only after the handle has closed and written the final header, so a committed file is
    // always complete.
    if (!out.commit()) {
        setError(error, out.errorString());
        return false;
    }
    return true;
}

std::optional<Tags> ReadTags(const QString &path, QString *error)
{
    if (!SndfileLibrary().load(error))
        return std::nullopt;
    QFile device(path);
    if (!device.open(QIODevice::ReadOnly)) {
        setError(error, device.errorString());
        return std::nullopt;
    }
    SndfileHandle file(deviceIo, &device);
    if (!opened(file, error))
        return std::nullopt;
    // Each tag is converted as UTF-8, the same form setTags() stores.
    const auto text = [&](int type) { return QString::fromUtf8(file.getString(type)); };
    return Tags{text(SF_STR_COMMENT), withoutLibrarySignature(text(SF_STR_SOFTWARE))};
}

} // namespace WaveFile
