/*
 * On its first call, DefaultSound builds the chime by summing two overlapping, decaying notes into
 * one mono float buffer at Rate. The same wave is then shared with every caller.
 * WriteDefaultSoundFile saves that wave through WaveFile only when nothing is at the path.
 */
#include "sound/defaultsound.h"

#include <QFileInfo>

#include <sndfile.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int Rate = 44100;

// One bell-like note: a fundamental with a softer octave above it, a quick
// attack so that it does not click, and an exponential decay.
void addNote(std::vector<float> &out, double startSec, double lengthSec, double frequency)
{
    // The buffer grows to hold each note: the second starts at sample 7938 and runs 22050 samples,
    // so the wave ends at 29988, overlapping the first note's 19845.
    const auto first = std::size_t(startSec * Rate);
    const auto count = std::size_t(lengthSec * Rate);
    if (out.size() < first + count)
        out.resize(first + count, 0.0f);
    constexpr double attackSec = 0.005;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / Rate;
        // At 1 ms the attack factor is 0.2; from 5 ms on only the decay acts, down to about 0.05
        // after half a second.
        const double envelope = std::min(1.0, t / attackSec) * std::exp(-6.0 * t);
        const double phase = 2.0 * std::numbers::pi * frequency * t;
        out[first + i] += float(0.35 * envelope * (std::sin(phase) + 0.3 * std::sin(2.0 * phase)));
    }
}

} // namespace

std::shared_ptr<const WaveData> DefaultSound()
{
    static const std::shared_ptr<const WaveData> sound = [] {
        auto wave = std::make_shared<WaveData>();
        wave->sampleRate = Rate;
        wave->channels = 1;
        wave->format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        addNote(wave->samples, 0.0, 0.45, 1318.51); // E6
        addNote(wave->samples, 0.18, 0.5, 1046.50); // C6
        return wave;
    }();
    return sound;
}

QString WriteDefaultSoundFile(const QString &path)
{
    if (QFileInfo::exists(path))
        return {};
    QString error;
    if (!WaveFile::Write(path, *DefaultSound(), &error))
        return QStringLiteral("%1 could not be written: %2").arg(path, error);
    return {};
}
