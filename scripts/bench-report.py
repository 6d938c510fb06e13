#!/usr/bin/env python3
"""Prints each benchmark's figure beside its baseline measured in the same run.

Reads the JSON files Google Benchmark wrote (--benchmark_out) and pairs every
benchmark with the baseline named in BASELINES: the same argument where the
benchmark has one. A speech benchmark's baseline is the length of the speech
it made, from its own counter (SPOKEN_BASELINES).
"""

import json
import re
import sys

# benchmark name (without its argument) -> the baseline it is measured against
BASELINES = {
    "BM_Tick": "BM_ParseAndFormat",
    "BM_LoadSchedule": "BM_ReadFileBytes",
    "BM_SaveSchedule": "BM_ReadFileBytes",
    "BM_StartUpToFirstWindow": "BM_StartUpToFirstWindow_MinimalQtBaseline",
    "BM_HoldEndsPlay": "BM_HoldEndsPlay_ShutdownBaseline",
}

# benchmark -> the counter that holds, in seconds, the length it is measured
# against: the speech it made. Its ratio is the real-time factor.
SPOKEN_BASELINES = {
    "BM_SynthesizeTenWords": "spoken_seconds",
    "BM_SpeakTenWordsToFile": "spoken_seconds",
}

FACTOR = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def split_name(name):
    # "BM_Tick/1000" -> ("BM_Tick", "/1000"); "BM_X/iterations:20/manual_time" -> ("BM_X", "")
    base, _, rest = name.partition("/")
    arg = rest.split("/")[0] if rest and re.fullmatch(r"\d+", rest.split("/")[0]) else ""
    return base, ("/" + arg) if arg else ""


def playback_report(results):
    """The three figures of bench_playback, each beside its baseline."""

    def figure(name, arg="", key="real_time"):
        run = results.get((name, arg))
        if not run:
            return None
        if key != "real_time":
            return run.get(key)
        factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
        return run["real_time"] * factor[run["time_unit"]]  # in ms

    lines = []
    streamed = figure("BM_PlayPeakMemoryAboveIdle", key="rss_above_idle_KiB")
    whole = figure("BM_PlayPeakMemoryAboveIdle_WholeFileBaseline", key="rss_above_idle_KiB")
    if streamed is not None and whole:
        lines.append(f"  peak memory above idle, 5-minute stereo WAV: {streamed / 1024:.1f} MiB"
                     f" (whole file read first: {whole / 1024:.1f} MiB, {streamed / whole:.3f}x;"
                     f" target under 8 MiB)")
    short, long_ = figure("BM_TimeToFirstSample", "/1"), figure("BM_TimeToFirstSample", "/3600")
    whole_short = figure("BM_TimeToFirstSample_WholeFileBaseline", "/1")
    whole_long = figure("BM_TimeToFirstSample_WholeFileBaseline", "/300")
    if short is not None and long_ is not None:
        line = (f"  first sample handed to the device: 1-second file {short:.1f} ms, 60-minute file"
                f" {long_:.1f} ms (apart {abs(long_ - short):.1f} ms; target under 50 ms, within 20 ms)")
        if whole_short is not None and whole_long is not None:
            line += (f"; whole file read first: 1-second {whole_short:.1f} ms,"
                     f" 5-minute {whole_long:.1f} ms ({long_ / whole_long:.3f}x)")
        lines.append(line)
    closing = figure("BM_CloseDuringSlowPlay")
    idle = figure("BM_CloseDuringSlowPlay_IdleBaseline")
    if closing is not None and idle:
        slowest = figure("BM_CloseDuringSlowPlay", key="slowest_ms")
        lines.append(f"  program ends after its window is closed during a play from a slow pipe:"
                     f" {closing:.1f} ms, slowest {slowest:.1f} ms (closed idle: {idle:.1f} ms,"
                     f" {closing / idle:.2f}x; target under 500 ms)")
    if lines:
        print()
        print("Playing an event's sound")
        print("\n".join(lines))


def verdict(met):
    return "met" if met else "not met"


def ratio(value, baseline):
    if baseline:
        return value / baseline
    return 1.0 if not value else float("inf")


def allday_report(results):
    """The cost of running all day (bench_allday), and the start-up and tick
    targets that go with it, each beside its baseline and its target."""

    def run(name, arg=""):
        found = results.get((name, arg))
        return found if found and not found.get("error_occurred") else None

    def ms(found):
        return found["real_time"] * FACTOR[found["time_unit"]] * 1e3

    lines = []
    failed = results.get(("BM_AllDay_Shown", ""))
    if failed and failed.get("error_occurred"):
        lines.append(f"  running all day not measured: {failed.get('error_message', 'no reason given')}")
    shown, shown_base = run("BM_AllDay_Shown"), run("BM_AllDay_Shown_TickingBaseline")
    if shown and shown_base:
        for key, what, unit in (("cpu_percent", "CPU over 20 s", " %"),
                                ("median_second_cpu_percent", "CPU in the median second", " %"),
                                ("wakeups_per_s", "wake-ups", "/s")):
            if key not in shown:
                continue
            r = ratio(shown[key], shown_base[key])
            lines.append(f"  window shown, 100 events counting, {what}: {shown[key]:.3f}{unit}"
                         f" (ticking label: {shown_base[key]:.3f}{unit}, {r:.2f}x;"
                         f" target at most 1.5x: {verdict(r <= 1.5)})")
    minimised, minimised_base = run("BM_AllDay_Minimised"), run("BM_AllDay_Minimised_TickingBaseline")
    floor = run("BM_AllDay_Minimised_SleeperFloor")
    if minimised and minimised_base:
        for key, what, unit, target in (("cpu_percent", "CPU over 20 s", " %", 0.05),
                                        ("median_second_cpu_percent", "CPU in the median second", " %", 0.05),
                                        ("wakeups_per_s", "wake-ups", "/s", 1.2)):
            if key not in minimised:
                continue
            beside = (f"; a process that only sleeps a second at a time: {floor[key]:.3f}{unit}"
                      if floor and key in floor else "")
            lines.append(f"  window minimised, 100 events counting, {what}: {minimised[key]:.3f}{unit}"
                         f" (target at most {target}{unit}: {verdict(minimised[key] <= target)};"
                         f" ticking label: {minimised_base[key]:.3f}{unit}{beside})")
        r = ratio(minimised["peak_rss_KiB"], minimised_base["peak_rss_KiB"])
        lines.append(f"  peak RSS after running shown and minimised:"
                     f" {minimised['peak_rss_KiB'] / 1024:.1f} MiB"
                     f" (ticking label: {minimised_base['peak_rss_KiB'] / 1024:.1f} MiB, {r:.2f}x)")
    start, start_base = run("BM_StartUpToFirstWindow"), run("BM_StartUpToFirstWindow_MinimalQtBaseline")
    if start and start_base:
        where = "on an X display" if start.get("on_x_display") else "offscreen"
        r = ratio(ms(start), ms(start_base))
        lines.append(f"  start to the first shown window, {where}: {ms(start):.1f} ms"
                     f" (minimal Qt program: {ms(start_base):.1f} ms, {r:.2f}x;"
                     f" target at most 1.5x: {verdict(r <= 1.5)})")
        r = ratio(start["peak_rss_KiB"], start_base["peak_rss_KiB"])
        lines.append(f"  peak RSS at the first shown window: {start['peak_rss_KiB'] / 1024:.1f} MiB"
                     f" (minimal Qt program: {start_base['peak_rss_KiB'] / 1024:.1f} MiB, {r:.2f}x;"
                     f" target at most 1.25x: {verdict(r <= 1.25)})")
    tick, tick_base = run("BM_Tick", "/100000"), run("BM_ParseAndFormat", "/100000")
    if tick and tick_base:
        r = ratio(ms(tick), ms(tick_base))
        lines.append(f"  one tick over 100,000 rows: {ms(tick):.2f} ms"
                     f" (parse and format: {ms(tick_base):.2f} ms, {r:.2f}x;"
                     f" target at most 1.5x: {verdict(r <= 1.5)})")
    if lines:
        print()
        print("All day")
        print("\n".join(lines))


def main(paths):
    results = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for run in json.load(f)["benchmarks"]:
                if run.get("run_type", "iteration") != "iteration":
                    continue
                base, arg = split_name(run["name"])
                results[(base, arg)] = run

    print(f"{'benchmark':<40} {'time':>14} {'baseline':>14} {'ratio':>8}  extra")
    for (base, arg), run in sorted(results.items()):
        baseline_name = BASELINES.get(base)
        spoken_counter = SPOKEN_BASELINES.get(base)
        if not baseline_name and not spoken_counter:
            continue
        baseline = baseline_name and (results.get((baseline_name, arg)) or results.get((baseline_name, "")))
        unit = run["time_unit"]
        time = run["real_time"]
        line = f"{base + arg:<40} {time:>11.3f} {unit:<2}"
        if spoken_counter and run.get(spoken_counter):
            spoken = run[spoken_counter]
            ratio = time * FACTOR[unit] / spoken
            line += f" {spoken:>11.3f} s  {ratio:>7.4f}x"
        elif baseline:
            ratio = (time * FACTOR[unit]) / (baseline["real_time"] * FACTOR[baseline["time_unit"]])
            line += f" {baseline['real_time']:>11.3f} {baseline['time_unit']:<2} {ratio:>7.2f}x"
        else:
            line += f" {'(none)':>14} {'':>8}"
        extras = []
        if spoken_counter:
            extras.append("real-time factor: synthesis time per second of speech")
        if "items_per_second" in run and arg:
            per_item_ns = 1e9 / run["items_per_second"]
            extras.append(f"{per_item_ns:.0f} ns per row")
        if "peak_rss_KiB" in run:
            extras.append(f"peak RSS {run['peak_rss_KiB'] / 1024:.1f} MiB")
            if baseline and "peak_rss_KiB" in baseline:
                extras.append(f"(baseline {baseline['peak_rss_KiB'] / 1024:.1f} MiB, "
                              f"{run['peak_rss_KiB'] / baseline['peak_rss_KiB']:.2f}x)")
        print(line + "  " + " ".join(extras))
    playback_report(results)
    allday_report(results)


if __name__ == "__main__":
    main(sys.argv[1:])
