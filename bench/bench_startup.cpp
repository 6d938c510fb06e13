// Time from a process's start to its first shown window (its first frame
// drawn, as the user first sees it), and the peak resident memory it reached
// by then: the program's own start-up against the least a Qt widget program
// does (the baseline), both built by this project. Given an X display
// (scripts/bench.sh gives one with a window manager) they start there, as
// they do at a user's; without one, on the offscreen platform.

#include "median.h"
#include "startup/childprocess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <vector>

namespace {

struct RunResult
{
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

bool onDisplay()
{
    const char *display = std::getenv("DISPLAY");
    return display && *display;
}

std::vector<std::string> childEnvironment()
{
    // No sound card is needed, and the user's settings stay untouched: the
    // program's configuration goes to a scratch folder.
    static const std::string configHome = childprocess::scratchFolder();
    return childprocess::environmentWith({onDisplay() ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=offscreen",
                                          "SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + configHome});
}

RunResult runOnce(const std::string &program)
{
    static const std::vector<std::string> env = childEnvironment();

    RunResult result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = childprocess::spawnQuietly({program}, env);
    if (pid < 0)
        return result;
    // A window that never shows (no window manager yet, a broken display)
    // ends the run instead of the benchmark waiting for ever.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, std::chrono::seconds(10), [&] { return done; }))
            kill(pid, SIGKILL);
    });
    int status = 0;
    rusage usage{};
    const pid_t waited = wait4(pid, &status, 0, &usage);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
    if (waited != pid)
        return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKiB = usage.ru_maxrss;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

struct StartUpFigures
{
    std::string error; // why there are no figures
    double medianSeconds = 0;
    long peakKiB = 0;
};

struct BothFigures
{
    StartUpFigures parlowen;
    StartUpFigures minimal;
};

// The two programs start in turn, so that whatever else the machine does
// meanwhile falls on both alike; the median leaves out the odd slow start.
BothFigures measureBoth()
{
    constexpr int Runs = 30;
    BothFigures figures;
    std::vector<double> parlowen, minimal;
    for (int i = 0; i < Runs; ++i) {
        for (auto [program, figure, times] : {std::tuple{PARLOWEN_PROBE, &figures.parlowen, &parlowen},
                                              std::tuple{MINIMAL_PROBE, &figures.minimal, &minimal}}) {
            if (!figure->error.empty())
                continue;
            const RunResult run = runOnce(program);
            if (!run.ok) {
                figure->error = std::string("no first window from ") + program;
                continue;
            }
            times->push_back(run.seconds);
            figure->peakKiB = std::max(figure->peakKiB, run.peakKiB);
        }
    }
    if (figures.parlowen.error.empty())
        figures.parlowen.medianSeconds = median(parlowen);
    if (figures.minimal.error.empty())
        figures.minimal.medianSeconds = median(minimal);
    return figures;
}

const BothFigures &bothFigures()
{
    static const BothFigures figures = measureBoth();
    return figures;
}

void report(benchmark::State &state, StartUpFigures BothFigures::*program)
{
    const StartUpFigures &figures = bothFigures().*program;
    if (!figures.error.empty()) {
        state.SkipWithError(figures.error.c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(figures.medianSeconds);
    state.counters["peak_rss_KiB"] = double(figures.peakKiB);
    state.counters["on_x_display"] = onDisplay() ? 1 : 0;
}

void BM_StartUpToFirstWindow(benchmark::State &state)
{
    report(state, &BothFigures::parlowen);
}

void BM_StartUpToFirstWindow_MinimalQtBaseline(benchmark::State &state)
{
    report(state, &BothFigures::minimal);
}

} // namespace

// Each reports the median of its starts, measured together with the other's.
BENCHMARK(BM_StartUpToFirstWindow_MinimalQtBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StartUpToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
