// The cost of running all day: the program with a 100-event schedule
// counting down, beside the least a Qt widget program does to change a
// label every second (the baseline), both on the X display the benchmark is
// given, under its window manager. Each is measured over the same 20 s while
// its window is shown, then over the same 20 s while it is minimised:
// - the CPU time of all its threads, as a percentage of one core, over the
//   20 s and in the median one of those seconds;
// - its wake-ups: the times per second one of its threads went to sleep
//   and had to be woken again (its voluntary context switches; a thread
//   merely preempted on a busy machine is not woken, and is not counted);
// and at the end its peak resident memory. A process that only sleeps a
// second at a time is measured beside them, as the floor of one wake-up a
// second on this machine in this run.
//
// perf counts the threads, so that those the program starts and ends during
// the 20 s (pooled workers) are counted too: summing the live threads'
// figures from /proc would lose an ended thread's share.

#include "median.h"
#include "startup/childprocess.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto Settle = 5s;
constexpr auto Minimising = 2s;
constexpr int MeasuredSeconds = 20;
constexpr int EventCount = 100;

struct Usage
{
    double cpuPercent = 0;
    double wakeUpsPerSecond = 0;
    // The CPU of the median one of the 20 seconds: the steady cost of a
    // second, without the odd second the machine makes dear for every
    // program on the display at once.
    double medianSecondCpuPercent = 0;
};

struct ProgramFigures
{
    Usage shown;
    Usage minimised;
    long peakKiB = 0;
};

struct AllDayFigures
{
    std::string error; // why there are no figures
    ProgramFigures parlowen;
    ProgramFigures ticking;
    ProgramFigures sleeper;
};

// A process the benchmark started, ended with it.
class ChildProcess
{
public:
    ChildProcess(const std::vector<std::string> &arguments, const std::vector<std::string> &env)
        : m_pid(childprocess::spawnQuietly(arguments, env))
    {
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    ~ChildProcess()
    {
        if (!running())
            return;
        // Asked first, as a session's end asks; killed when it does not end.
        ::kill(m_pid, SIGTERM);
        const auto deadline = Clock::now() + 5s;
        while (running() && Clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        if (running()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t pid() const { return m_pid; }

    bool running()
    {
        if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            m_pid = -1;
        return m_pid > 0;
    }

private:
    pid_t m_pid;
};

// The folder the programs keep their settings, data and runtime files in
// for this run, removed at the end.
class ScratchFolder
{
public:
    ScratchFolder() : m_path(childprocess::scratchFolder()) {}
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }

    // A folder of the user's alone inside, as a runtime folder must be.
    std::string folder(const std::string &name) const
    {
        const std::string path = m_path + "/" + name;
        ::mkdir(path.c_str(), 0700);
        return path;
    }

    std::string file(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The top-level windows of the benchmark's programs, as the window manager
// sees them: found by the process that owns them, minimised as a user
// minimises them (the window manager is asked), and checked.
class Desktop
{
public:
    Desktop() : m_connection(xcb_connect(nullptr, &m_screen))
    {
        if (!isOpen())
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < m_screen; ++i)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
        m_clientList = atom("_NET_CLIENT_LIST");
        m_pidAtom = atom("_NET_WM_PID");
        m_changeState = atom("WM_CHANGE_STATE");
        m_wmState = atom("WM_STATE");
        m_wmCheck = atom("_NET_SUPPORTING_WM_CHECK");
    }
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;
    ~Desktop() { xcb_disconnect(m_connection); }

    bool isOpen() const { return xcb_connection_has_error(m_connection) == 0; }

    bool hasWindowManager() const { return !property(m_root, m_wmCheck, XCB_ATOM_WINDOW, 1).empty(); }

    std::vector<xcb_window_t> windowsOf(pid_t pid) const
    {
        std::vector<xcb_window_t> windows;
        for (const std::uint32_t window : property(m_root, m_clientList, XCB_ATOM_WINDOW, 4096)) {
            const std::vector<std::uint32_t> owner = property(window, m_pidAtom, XCB_ATOM_CARDINAL, 1);
            if (!owner.empty() && pid_t(owner.front()) == pid)
                windows.push_back(window);
        }
        return windows;
    }

    void minimise(xcb_window_t window) const
    {
        // A client's request to be iconified goes to the root window, where
        // the window manager hears it.
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = m_changeState;
        request.data.data32[0] = IconicState;
        xcb_send_event(m_connection, false, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&request));
        xcb_flush(m_connection);
    }

    bool isIconic(xcb_window_t window) const
    {
        const std::vector<std::uint32_t> state = property(window, m_wmState, m_wmState, 1);
        return !state.empty() && state.front() == IconicState;
    }

private:
    static constexpr std::uint32_t IconicState = 3;

    xcb_atom_t atom(const char *name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, false, std::uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::vector<std::uint32_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                        std::uint32_t maxValues) const
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, false, window, name, type, 0, maxValues),
                                   nullptr),
            &std::free);
        if (!reply || reply->format != 32)
            return {};
        const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
        return {values, values + xcb_get_property_value_length(reply.get()) / 4};
    }

    int m_screen = 0;
    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_clientList = XCB_ATOM_NONE;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    xcb_atom_t m_changeState = XCB_ATOM_NONE;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_wmCheck = XCB_ATOM_NONE;
};

template<typename Condition>
bool waitFor(Condition condition, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// 100 enabled events whose count-downs, two hours and more, do not end
// during the run: the tick counts each of them down and plays nothing.
std::string writeSchedule(const std::string &path)
{
    std::ofstream file(path, std::ios::binary);
    for (int n = 1; n <= EventCount; ++n) {
        char minutes[3];
        std::snprintf(minutes, sizeof minutes, "%02d", n % 60);
        file << "KQ10000\tEvent " << n << "\t0\t/no/such.wav\t02:" << minutes << ":00\t03:00:00\t1\t\r\n";
    }
    return file.good() ? path : std::string();
}

// The CPU time, in seconds, of all the threads of a process alive now.
double cpuSeconds(pid_t pid)
{
    double total = 0;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long nanoseconds = 0;
        if (schedstat >> nanoseconds)
            total += double(nanoseconds) / 1e9;
    }
    return total;
}

// Each process's share of a core in each of the next MeasuredSeconds. A
// thread that ends within a second takes that second's share with it, which
// the median does not miss.
std::vector<std::vector<double>> cpuSecondBySecond(const std::vector<pid_t> &pids)
{
    std::vector<std::vector<double>> shares(pids.size());
    std::vector<double> before(pids.size());
    for (std::size_t i = 0; i < pids.size(); ++i)
        before[i] = cpuSeconds(pids[i]);
    auto tick = Clock::now();
    for (int second = 0; second < MeasuredSeconds; ++second) {
        tick += 1s;
        std::this_thread::sleep_until(tick);
        for (std::size_t i = 0; i < pids.size(); ++i) {
            const double now = cpuSeconds(pids[i]);
            shares[i].push_back(std::max(0.0, now - before[i]));
            before[i] = now;
        }
    }
    return shares;
}

// The figures of each process over the same MeasuredSeconds, from perf
// counters on all its threads; each perf runs beside the others. Empty when
// one could not count, with the reason in `error`.
std::vector<Usage> measureTogether(const std::vector<pid_t> &pids, const ScratchFolder &scratch,
                                   std::string &error)
{
    const std::vector<std::string> env = childprocess::environmentWith({"LC_ALL=C"});
    std::vector<std::string> outputs;
    std::vector<pid_t> counters;
    for (const pid_t pid : pids) {
        outputs.push_back(scratch.file("perf-" + std::to_string(pid) + ".csv"));
        counters.push_back(childprocess::spawnQuietly(
            {"perf", "stat", "-x,", "-e", "task-clock", "-e", "sched:sched_switch", "--filter",
             "prev_state != 0", "-o", outputs.back(), "-p", std::to_string(pid), "--", "sleep",
             std::to_string(MeasuredSeconds)},
            env));
    }
    const std::vector<std::vector<double>> seconds = cpuSecondBySecond(pids);
    bool counted = true;
    for (const pid_t counter : counters) {
        int status = 0;
        counted = counter > 0 && ::waitpid(counter, &status, 0) == counter && WIFEXITED(status)
                  && WEXITSTATUS(status) == 0 && counted;
    }
    if (!counted) {
        error = "perf stat could not count the programs (is linux-perf installed, are they running?)";
        return {};
    }

    std::vector<Usage> usages;
    for (const std::string &output : outputs) {
        // "value,unit,event,..." lines; "<not counted>" is no number.
        double switches = -1, taskClockMs = -1;
        std::ifstream file(output);
        for (std::string line; std::getline(file, line);) {
            std::istringstream fields(line);
            std::string value, unit, event;
            std::getline(fields, value, ',');
            std::getline(fields, unit, ',');
            std::getline(fields, event, ',');
            char *end = nullptr;
            const double number = std::strtod(value.c_str(), &end);
            if (end == value.c_str())
                continue;
            if (event == "sched:sched_switch")
                switches = number;
            else if (event == "task-clock" && unit == "msec")
                taskClockMs = number;
        }
        if (switches < 0 || taskClockMs < 0) {
            error = "perf stat gave no sleeping switches or task clock in " + output;
            return {};
        }
        const std::size_t program = usages.size();
        usages.push_back({taskClockMs / (MeasuredSeconds * 1000.0) * 100.0, switches / MeasuredSeconds,
                          median(seconds[program]) * 100.0});
    }
    return usages;
}

long peakResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

AllDayFigures measureAllDay()
{
    AllDayFigures figures;
    const Desktop desktop;
    if (!desktop.isOpen()) {
        figures.error = "no X display: set DISPLAY (scripts/bench.sh starts Xvfb)";
        return figures;
    }
    if (!waitFor([&] { return desktop.hasWindowManager(); }, 5s)) {
        figures.error = "no window manager on the display to minimise the windows";
        return figures;
    }

    const ScratchFolder scratch;
    const std::string schedule = writeSchedule(scratch.file("allday.sked"));
    if (schedule.empty()) {
        figures.error = "cannot write the schedule";
        return figures;
    }
    const std::vector<std::string> env = childprocess::environmentWith(
        {"QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + scratch.folder("config"),
         "XDG_DATA_HOME=" + scratch.folder("data"), "XDG_RUNTIME_DIR=" + scratch.folder("runtime")});
    ChildProcess parlowen({PARLOWEN_PROGRAM, "--start", schedule}, env);
    ChildProcess ticking({TICKING_PROBE}, env);
    ChildProcess sleeper({SLEEPER_PROBE}, env);
    const std::vector<pid_t> pids{parlowen.pid(), ticking.pid(), sleeper.pid()};
    const auto allRunning = [&] { return parlowen.running() && ticking.running() && sleeper.running(); };
    const auto allWindows = [&] {
        std::vector<xcb_window_t> windows;
        for (const pid_t pid : {pids[0], pids[1]}) {
            const std::vector<xcb_window_t> own = desktop.windowsOf(pid);
            windows.insert(windows.end(), own.begin(), own.end());
        }
        return windows;
    };
    if (!waitFor([&] { return !allRunning() || (!desktop.windowsOf(pids[0]).empty()
                                                  && !desktop.windowsOf(pids[1]).empty()); },
                 20s)
        || !allRunning()) {
        figures.error = "the program or the ticking baseline showed no window";
        return figures;
    }
    std::this_thread::sleep_for(Settle);

    const std::vector<Usage> shown = measureTogether(pids, scratch, figures.error);
    if (shown.empty())
        return figures;

    for (const xcb_window_t window : allWindows())
        desktop.minimise(window);
    const auto allIconic = [&] {
        const std::vector<xcb_window_t> windows = allWindows();
        for (const xcb_window_t window : windows) {
            if (!desktop.isIconic(window))
                return false;
        }
        return !windows.empty();
    };
    std::this_thread::sleep_for(Minimising);
    if (!allIconic()) {
        figures.error = "the window manager did not minimise every window";
        return figures;
    }
    const std::vector<Usage> minimised = measureTogether(pids, scratch, figures.error);
    if (minimised.empty())
        return figures;
    if (!allIconic() || !allRunning()) {
        figures.error = "a window came back, or a program ended, while minimised";
        return figures;
    }

    figures.parlowen = {shown[0], minimised[0], peakResidentKiB(pids[0])};
    figures.ticking = {shown[1], minimised[1], peakResidentKiB(pids[1])};
    figures.sleeper = {shown[2], minimised[2], peakResidentKiB(pids[2])};
    return figures;
}

// One run measures all four figures side by side; each benchmark reports
// its share.
const AllDayFigures &allDay()
{
    static const AllDayFigures figures = measureAllDay();
    return figures;
}

void report(benchmark::State &state, ProgramFigures AllDayFigures::*program, Usage ProgramFigures::*window)
{
    const AllDayFigures &figures = allDay();
    if (!figures.error.empty()) {
        state.SkipWithError(figures.error.c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(MeasuredSeconds);
    const ProgramFigures &measured = figures.*program;
    state.counters["cpu_percent"] = (measured.*window).cpuPercent;
    state.counters["wakeups_per_s"] = (measured.*window).wakeUpsPerSecond;
    state.counters["median_second_cpu_percent"] = (measured.*window).medianSecondCpuPercent;
    state.counters["peak_rss_KiB"] = double(measured.peakKiB);
}

void BM_AllDay_Shown(benchmark::State &state)
{
    report(state, &AllDayFigures::parlowen, &ProgramFigures::shown);
}

void BM_AllDay_Shown_TickingBaseline(benchmark::State &state)
{
    report(state, &AllDayFigures::ticking, &ProgramFigures::shown);
}

void BM_AllDay_Minimised(benchmark::State &state)
{
    report(state, &AllDayFigures::parlowen, &ProgramFigures::minimised);
}

void BM_AllDay_Minimised_TickingBaseline(benchmark::State &state)
{
    report(state, &AllDayFigures::ticking, &ProgramFigures::minimised);
}

// The sleeper has no window; its figures from the second 20 s stand beside
// the minimised ones.
void BM_AllDay_Minimised_SleeperFloor(benchmark::State &state)
{
    report(state, &AllDayFigures::sleeper, &ProgramFigures::minimised);
}

} // namespace

BENCHMARK(BM_AllDay_Minimised_SleeperFloor)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_AllDay_Shown_TickingBaseline)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_AllDay_Shown)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_AllDay_Minimised_TickingBaseline)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_AllDay_Minimised)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
