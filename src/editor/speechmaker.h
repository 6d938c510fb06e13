#pragma once

#include "speech/speechfile.h"

#include <QObject>
#include <QString>

#include <thread>

// Speaks the editor's typed text into a new wave file on a thread of its
// own, one text at a time, so that the editor stays responsive. The file is
// named after the event; the file this maker spoke before is the only one
// it may replace. How it ended is reported on the maker's own thread.
class SpeechMaker : public QObject
{
    Q_OBJECT

public:
    explicit SpeechMaker(QObject *parent = nullptr);
    // Stops a synthesis still running and waits for it, reporting nothing.
    ~SpeechMaker() override;

    // Speaks `speech` at `rate` words per minute into a file for
    // `eventName` in `directory`. A synthesis still running is given up.
    void start(const QString &directory, const QString &eventName, const SpeechFile::Speech &speech,
               int rate);
    // Gives up a synthesis still running: it writes nothing, and neither
    // made() nor failed() reports it any more.
    void cancel();
    // From start() until made(), failed() or cancel().
    bool isRunning() const { return m_worker.joinable(); }
    // The last file made; empty until one is.
    QString spokenFile() const { return m_spokenFile; }

signals:
    void runningChanged(bool running);
    void made(const QString &path);
    void failed(const QString &error);

private:
    void stopWorker();
    void finish(quint64 run, const QString &path, bool written, const QString &error);

    QString m_spokenFile;
    // Tells the answer of the current run from one given up.
    quint64 m_run = 0;
    // Last, so that it is stopped and joined before anything it reports to.
    std::jthread m_worker;
};
