#pragma once

// The sound side of the editor's suites: SDL's disk driver keeps every
// sample played, a file of known samples stands for the microphone, and a
// quieter wave for what a file held before a take.

#include "sound/wavedevice.h"
#include "sound/wavefile.h"
#include "diskaudiocapture.h"
#include "diskaudioinput.h"
#include "testwaves.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

class EditorSound
{
protected:
    // Call in initTestCase(), before anything brings up SDL's audio.
    bool setUpSound()
    {
        constexpr int rate = WaveDevice::DefaultSampleRate;
        m_output = std::make_unique<DiskAudioCapture>();
        m_input = AudibleWave(rate, 1, rate * 3 / 10).samples;
        m_old = AudibleWave(rate, 1, rate * 6);
        for (float &s : m_old.samples)
            s /= 2;
        return m_dir.isValid() && m_output->isValid() && SetDiskAudioInput(path("input.raw"), m_input);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A file holding the old content; empty when it cannot be written.
    QString writeOld(const QString &name) const
    {
        const QString file = path(name);
        return WaveFile::Write(file, m_old) ? file : QString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<DiskAudioCapture> m_output;
    std::vector<float> m_input;
    WaveData m_old; // six seconds
};

// While it lives, SDL's disk driver records from a file that is not there:
// no sound input (microphone) can be opened.
class NoDiskAudioInput
{
public:
    explicit NoDiskAudioInput(const QString &missing)
        : m_input(qgetenv("SDL_DISKAUDIOFILEIN"))
    {
        qputenv("SDL_DISKAUDIOFILEIN", missing.toLocal8Bit());
    }
    ~NoDiskAudioInput() { qputenv("SDL_DISKAUDIOFILEIN", m_input); }

    NoDiskAudioInput(const NoDiskAudioInput &) = delete;
    NoDiskAudioInput &operator=(const NoDiskAudioInput &) = delete;

private:
    QByteArray m_input;
};
