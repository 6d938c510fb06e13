/*
 * Runs each synthesis on a std::jthread and hands its result back to the maker's thread through a
 * queued call to finish(). A run number ties each result to the start() that began it.
 * stopWorker() raises that number before dropping the thread, so a report still queued from a run
 * given up is ignored.
 */
#include "editor/speechmaker.h"

SpeechMaker::SpeechMaker(QObject *parent)
    : QObject(parent)
{
}

SpeechMaker::~SpeechMaker()
{
    stopWorker();
}

void SpeechMaker::start(const QString &directory, const QString &eventName, const SpeechFile::Speech &speech,
                        int rate)
{
    const bool wasRunning = isRunning();
    stopWorker();
    const QString path = SpeechFile::NewPath(directory, eventName, m_spokenFile);
    const quint64 run = ++m_run;
    m_worker = std::jthread([this, run, path, speech, rate](std::stop_token stop) {
        QString error;
        const bool written = SpeechFile::Make(path, speech, rate, stop, &error);
        // A stop was requested because the run was given up, so it reports nothing.
        if (stop.stop_requested())
            return;
        const auto report = [this, run, path, written, error] { finish(run, path, written, error); };
        QMetaObject::invokeMethod(this, report, Qt::QueuedConnection);
    });
    if (!wasRunning)
        emit runningChanged(true);
}

void SpeechMaker::cancel()
{
    const bool wasRunning = isRunning();
    stopWorker();
    if (wasRunning)
        emit runningChanged(false);
}

void SpeechMaker::stopWorker()
{
    // An answer already on its way belongs to the run given up.
    ++m_run;
    // Assigning an empty jthread requests stop on the old thread and joins it, so this returns
    // only once that thread has ended.
    m_worker = {};
}

void SpeechMaker::finish(quint64 run, const QString &path, bool written, const QString &error)
{
    if (run != m_run)
        return;
    m_worker = {};
    emit runningChanged(false);
    if (!written) {
        emit failed(error);
        return;
    }
    m_spokenFile = path;
    emit made(path);
}
