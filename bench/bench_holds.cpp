// A hold that begins while an event plays: the time from the count-down
// being told of it to the end of the play (the worker gone, the count-down
// free), through the program's own player on SDL's silent driver, beside
// the window's end cutting the same play short. Target: under 200 ms.
// The watchers' own delay (a recording stream seen by the sound server,
// a signal on the bus) comes before this and is not part of it.

#include "schedule/countdowncontroller.h"
#include "schedule/eventtable.h"
#include "schedule/playbackengine.h"
#include "sound/wavefile.h"
#include "testwaves.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A play under way: ten seconds of sound, three times, five seconds' pause.
struct PlayUnderWay
{
    EventTable table;
    CountDownController countDown{&table};

    explicit PlayUnderWay(const QString &wave)
    {
        EventRow row;
        row.cells = {QStringLiteral("Stretch"), wave, QStringLiteral("00:00:00"),
                     QStringLiteral("00:30:00"), QStringLiteral("3"), QString()};
        table.insertAtTop({row});
        countDown.setPauseText(QStringLiteral("5"));
        countDown.OnTimer(CountDownController::TimerId);
        // Well into its sound.
        QThread::msleep(300);
    }

    bool playing() const { return countDown.engine()->isBusy(); }
};

QString longWave(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("long.wav"));
    return WaveFile::Write(path, AudibleWave(22050, 1, 22050 * 10)) ? path : QString();
}

template<typename Cut>
void measureCut(benchmark::State &state, Cut cut)
{
    QTemporaryDir dir;
    const QString wave = longWave(dir);
    if (wave.isEmpty()) {
        state.SkipWithError("no wave file");
        return;
    }
    for (auto _ : state) {
        PlayUnderWay play(wave);
        if (!play.playing()) {
            state.SkipWithError("the event did not play");
            return;
        }
        QElapsedTimer elapsed;
        elapsed.start();
        cut(play);
        while (play.playing())
            QThread::usleep(100);
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
    }
}

void BM_HoldEndsPlay(benchmark::State &state)
{
    measureCut(state, [](PlayUnderWay &play) {
        play.countDown.setHold(QStringLiteral("microphone in use"), true);
    });
}

// The baseline: the window's end, which cuts the play short and waits for it.
void BM_HoldEndsPlay_ShutdownBaseline(benchmark::State &state)
{
    measureCut(state, [](PlayUnderWay &play) { play.countDown.shutdown(); });
}

} // namespace

BENCHMARK(BM_HoldEndsPlay)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoldEndsPlay_ShutdownBaseline)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Heard by nobody, at the pace of a real device.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
