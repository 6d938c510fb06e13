// The watchers of what holds reminders back (the microphone, do-not-disturb,
// a full-screen window) and the one of the tray's coming and going, each on
// a server of the benchmark's own: a private PulseAudio daemon, a private
// session bus and an Xvfb.
// - the wake-ups per second the four add to an idle event loop while
//   nothing changes (target 0), beside the same loop without them and with
//   a 10 Hz poll instead: counted as the process's voluntary context
//   switches, all threads together;
// - the time from opening a recording stream (a call starting) to the
//   microphone watcher's activeChanged(true).

#include "desktop/donotdisturbwatcher.h"
#include "desktop/fullscreenwatcher.h"
#include "desktop/microphonewatcher.h"
#include "desktop/trayavailabilitywatcher.h"
#include "privatepulseserver.h"
#include "privatesessionbus.h"
#include "privatexserver.h"
#include "recordingstream.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int IdleSeconds = 3;
const QByteArray Microphone = "parlowen_microphone";

long voluntarySwitches()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

void runEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

enum class Idle { Bare, WithWatchers, PollingTenTimesASecond };

void measureIdle(benchmark::State &state, Idle idle)
{
    long switches = 0;
    for (auto _ : state) {
        std::unique_ptr<MicrophoneWatcher> microphone;
        std::unique_ptr<DoNotDisturbWatcher> doNotDisturb;
        std::unique_ptr<FullScreenWatcher> fullScreen;
        std::unique_ptr<TrayAvailabilityWatcher> tray;
        QTimer poll;
        if (idle == Idle::WithWatchers) {
            microphone = std::make_unique<MicrophoneWatcher>();
            doNotDisturb = std::make_unique<DoNotDisturbWatcher>();
            fullScreen = std::make_unique<FullScreenWatcher>();
            tray = std::make_unique<TrayAvailabilityWatcher>();
        } else if (idle == Idle::PollingTenTimesASecond) {
            poll.start(100);
        }
        // Past their start-up: connected, first answers in.
        runEventLoop(500);
        const long before = voluntarySwitches();
        runEventLoop(IdleSeconds * 1000);
        switches += voluntarySwitches() - before;
    }
    state.counters["wakeups_per_s"] = double(switches) / (double(state.iterations()) * IdleSeconds);
    state.counters["fullscreen_available"] = FullScreenWatcher().isAvailable();
}

void BM_IdleWakeUps_WithoutWatchersBaseline(benchmark::State &state)
{
    measureIdle(state, Idle::Bare);
}

// What a watcher that polled ten times a second would add: the measure sees
// wake-ups of that size.
void BM_IdleWakeUps_TenHertzPollingCalibration(benchmark::State &state)
{
    measureIdle(state, Idle::PollingTenTimesASecond);
}

void BM_IdleWakeUps(benchmark::State &state)
{
    measureIdle(state, Idle::WithWatchers);
}

void BM_CallStartToHold(benchmark::State &state)
{
    MicrophoneWatcher watcher;
    runEventLoop(500);
    if (watcher.isActive()) {
        state.SkipWithError("the microphone is in use before the call");
        return;
    }
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&watcher, &HoldSource::activeChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        RecordingStream call;
        const auto start = Clock::now();
        const QString problem = call.open({Microphone, false, false, QByteArray::number(::getppid())});
        if (!problem.isEmpty()) {
            state.SkipWithError(qPrintable(problem));
            return;
        }
        if (!watcher.isActive())
            loop.exec();
        const auto end = Clock::now();
        if (!watcher.isActive()) {
            state.SkipWithError("the call was not seen within 5 s");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        call.close();
        while (watcher.isActive())
            runEventLoop(10);
    }
}

} // namespace

BENCHMARK(BM_IdleWakeUps_WithoutWatchersBaseline)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IdleWakeUps_TenHertzPollingCalibration)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IdleWakeUps)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CallStartToHold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    PrivateXServer xServer;
    const QString noX = xServer.start();
    if (noX.isEmpty()) {
        qputenv("DISPLAY", xServer.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        std::fprintf(stderr, "No X server (%s): the full-screen watcher is left out\n", qPrintable(noX));
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);

    PrivateSessionBus bus;
    if (const QString problem = bus.start(); problem.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    else
        std::fprintf(stderr, "No session bus: %s\n", qPrintable(problem));
    PrivatePulseServer pulse;
    if (const QString problem = pulse.start(); !problem.isEmpty()) {
        std::fprintf(stderr, "No PulseAudio server: %s\n", qPrintable(problem));
        return 1;
    }
    pulse.useForThisProcess();
    pulse.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                 QStringLiteral("source_name=") + QString::fromLatin1(Microphone)});

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
