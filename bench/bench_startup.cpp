// Time from a process's start to its first shown window (its first frame
// drawn, as the user first sees it), and the peak resident memory it reached
// by then: the program's own start-up against the
// least a Qt widget program does (the baseline), both built by this project.
// Given an X display (scripts/bench.sh gives one with a window manager) they
// start there, as they do at a user's; without one, on the offscreen
// platform.

#include "startup/childprocess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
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

void startUp(benchmark::State &state, const std::string &program)
{
    long peak = 0;
    for (auto _ : state) {
        const RunResult run = runOnce(program);
        if (!run.ok) {
            state.SkipWithError(("no first window from " + program).c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKiB);
    }
    state.counters["peak_rss_KiB"] = double(peak);
    state.counters["on_x_display"] = onDisplay() ? 1 : 0;
}

void BM_StartUpToFirstWindow(benchmark::State &state)
{
    startUp(state, PARLOWEN_PROBE);
}

void BM_StartUpToFirstWindow_MinimalQtBaseline(benchmark::State &state)
{
    startUp(state, MINIMAL_PROBE);
}

} // namespace

BENCHMARK(BM_StartUpToFirstWindow_MinimalQtBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartUpToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
