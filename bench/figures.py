#!/usr/bin/env python3
"""The cost figures of the radar screen, for one build or for two side by side.

    bench/figures.py [--runs N] [--seconds S] BUILD [OTHER_BUILD]

BUILD (and OTHER_BUILD) are build folders made with -DRADARSCOPE_BENCH=ON: radarscope,
bench/bench_sweep and bench/bench_real in them. With two builds every figure is
measured for each in turn, N times (the first build, then the other, and again), and
printed as the median of each with their ratio, so that a machine whose speed drifts
during the run still gives a fair comparison. bench/run.sh builds and calls this.

The window figures run under a private Xvfb (sound to SDL's dummy device); the
terminal figures run the program in a pseudo-terminal of its own that claims 8 x 16
pixel cells, and count the bytes written to it and the CPU the process used. Each CPU
figure at code 1 is also given as a ratio to the floor (bench_floor, a bare window
sweeping a wedge) measured in the same Xvfb just before it; the window's also to the
floor with its window on a thread of its own (bench_floor ... handed), as radarscope's
is, so that a stopped display server never holds the program.
"""
import argparse
import fcntl
import os
import pty
import random
import re
import select
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

CELL_W, CELL_H = 8, 16


def cpu_seconds(pid):
    """CPU time of every thread of the process, to the nanosecond where the kernel keeps
    scheduler figures, else to the clock tick."""
    try:
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        if total:
            return total / 1e9
    except (OSError, ValueError, IndexError):
        pass
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def number(pattern, text):
    found = re.search(pattern + r"\s*(-?[0-9.]+)", text)
    if not found:
        raise RuntimeError(f"no figure '{pattern}' in: {text.strip()[-300:]}")
    return float(found.group(1))


class Xvfb:
    def __enter__(self):
        for _ in range(20):
            self.name = f":{random.randint(100, 999)}"
            if not os.path.exists(f"/tmp/.X11-unix/X{self.name[1:]}") and not os.path.exists(
                    f"/tmp/.X{self.name[1:]}-lock"):
                break
        self.process = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.exists(f"/tmp/.X11-unix/X{self.name[1:]}"):
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            time.sleep(0.05)
        time.sleep(0.3)
        return self

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait()


def floor(build, display, seconds, handed=False):
    """The floor's CPU seconds per wall second (bench_floor, a bare window) on the display;
    `handed`: with the window on a thread of its own."""
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    done = subprocess.run([f"{build}/bench/bench_floor", str(seconds)] + (["handed"] if handed else []), env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=120)
    return number(r"of the floor:", done.stderr)


def bench_real(build, display, *args):
    """Runs bench_real with its window on the display; returns what it reported."""
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    done = subprocess.run([f"{build}/bench/bench_real", *args], env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=120)
    return done.stderr


def in_terminal(argv, mode, columns, rows, seconds, type_code=None, settle=1.0, term=None):
    """Runs argv in a pseudo-terminal of columns x rows with the display mode forced
    (TERM: xterm-kitty for kitty, else xterm-256color, unless given).

    With type_code the program's prompt is answered with it and the bytes and CPU are
    measured over `seconds` once the radar screen has been up for `settle` seconds;
    returns (bytes/s, CPU s/s, stderr). Without, the program reports on its own (bench_real)
    and (None, None, stderr) is returned once it has ended.
    """
    report_r, report_w = os.pipe()
    pid, fd = pty.fork()
    if pid == 0:
        os.close(report_r)
        os.dup2(report_w, 2)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(TERM=term or ("xterm-kitty" if mode == "kitty" else "xterm-256color"), COLORTERM="truecolor",
                   RADARSCOPE_DISPLAY=mode, SDL_AUDIODRIVER="dummy")
        os.execve(argv[0], argv, env)
    os.close(report_w)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, columns * CELL_W, rows * CELL_H))
    os.kill(pid, signal.SIGWINCH)
    seen, typed, shown_at, measured_from, bytes_from, cpu_from, total = b"", type_code is None, None, None, 0, 0.0, 0
    report, rate, cpu = b"", None, None
    deadline = time.monotonic() + 60 + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd, report_r], [], [], 0.05)
        if report_r in ready:
            chunk = os.read(report_r, 65536)
            report += chunk
            if not chunk and type_code is None:
                break
        if fd in ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if not chunk and type_code is None:
                break
            total += len(chunk)
            if not typed:
                seen += chunk
                if b"authorization code" in seen:
                    os.write(fd, type_code.encode() + b"\r")
                    typed = True
            elif shown_at is None and b"\x1b[?2026h" in chunk:
                shown_at = time.monotonic()
        if type_code is None:
            continue
        now = time.monotonic()
        if shown_at is not None and measured_from is None and now - shown_at >= settle:
            measured_from, bytes_from, cpu_from = now, total, cpu_seconds(pid)
        if measured_from is not None and now - measured_from >= seconds:
            rate = (total - bytes_from) / (now - measured_from)
            cpu = (cpu_seconds(pid) - cpu_from) / (now - measured_from)
            os.write(fd, b"q")
            break
    end = time.monotonic() + 3
    while time.monotonic() < end:
        if select.select([fd], [], [], 0.05)[0]:
            try:
                if not os.read(fd, 65536):
                    break
            except OSError:
                break
        if os.waitpid(pid, os.WNOHANG)[0]:
            break
    else:
        os.kill(pid, signal.SIGKILL)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    while select.select([report_r], [], [], 0)[0]:
        chunk = os.read(report_r, 65536)
        if not chunk:
            break
        report += chunk
    os.close(report_r)
    os.close(fd)
    if type_code is not None and rate is None:
        raise RuntimeError(f"{argv[0]} in the terminal ({mode}) never showed the radar screen")
    return rate, cpu, report.decode(errors="replace")


# Every figure: a label, and how to measure it on a build (given the Xvfb display and
# the seconds each takes). Figures measured together are cached per run.
def figures(seconds):
    def sweep(build, _display, _cache):
        out = subprocess.run([f"{build}/bench/bench_sweep"], capture_output=True, text=True, timeout=120).stdout
        return number(r"unit 0:", out)

    def window_steps(build, display, cache):
        return number(r"sweep steps/s at unit 0:", bench_real(build, display, "steps", str(min(seconds, 5))))

    def ratio(build, display, cache):
        return cache[("window steps", build)] / cache[("in memory", build)]

    def window_idle(build, display, cache):
        report = bench_real(build, display, "idle", str(seconds))
        cache[("peak", build)] = number(r"peak resident memory:", report) / 1024
        cache[("window start", build)] = number(r"first second at unit 1:", report)
        return number(r"per wall second at unit 1:", report)

    def peak(build, _display, cache):
        return cache[("peak", build)]

    def window_start(build, _display, cache):
        return cache[("window start", build)]

    def window_wait(build, display, _cache):
        return number(r"at code -1:", bench_real(build, display, "wait", str(seconds)))

    def terminal(mode, columns, rows, what):
        def measure(build, _display, _cache):
            rate, cpu, _ = in_terminal([f"{build}/radarscope"], mode, columns, rows, seconds, type_code="1")
            return cpu if what == "cpu" else rate / 1000
        return measure

    def terminal_wait(build, _display, _cache):
        _, _, report = in_terminal([f"{build}/bench/bench_real", "wait", str(seconds)], "symbols", 120, 40, seconds)
        return number(r"at code -1:", report)

    def revolution(build, display, _cache):
        return number(r"revolution at unit 1:", bench_real(build, display, "revolution", "10"))

    def prelude(build, display, _cache):
        return number(r"prelude:", bench_real(build, display, "prelude"))

    def onset(build, _display, cache):
        out = subprocess.run([f"{build}/bench/bench_onset"], capture_output=True, text=True, timeout=120).stdout
        cache[("onset awake", build)] = number(r"onset awake:", out)
        return number(r"onset after a rest:", out)

    def onset_awake(build, _display, cache):
        return cache[("onset awake", build)]

    # A 60 s clip of the show with --record: its wall time and its size (nan for a
    # build without the option).
    def record(build, _display, cache):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "show.gif")
            began = time.monotonic()
            done = subprocess.run([f"{build}/radarscope", "--record", path, "--at", "2026-12-24 17:59:58",
                                   "--seconds", "60"], capture_output=True, timeout=300)
            took = time.monotonic() - began
            ok = done.returncode == 0 and os.path.exists(path)
            cache[("record size", build)] = os.path.getsize(path) / 1e6 if ok else float("nan")
            return took if ok else float("nan")

    def record_size(build, _display, cache):
        return cache[("record size", build)]

    return [
        # key, label, unit format, measure
        ("window idle", "CPU s/s at code 1, window (Xvfb)", "{:.4f}", window_idle),
        ("kitty", "CPU s/s at code 1, kitty (120 × 45)", "{:.4f}", terminal("kitty", 120, 45, "cpu")),
        ("sixel", "CPU s/s at code 1, sixel (120 × 45)", "{:.4f}", terminal("sixel", 120, 45, "cpu")),
        ("symbols", "CPU s/s at code 1, symbols 120 × 40", "{:.4f}", terminal("symbols", 120, 40, "cpu")),
        ("window wait", "CPU s/s at code −1 (minute-long pauses), window", "{:.4f}", window_wait),
        ("terminal wait", "CPU s/s at code −1 (minute-long pauses), terminal (symbols 120 × 40)", "{:.4f}",
         terminal_wait),
        ("in memory", "sweep steps/s at code 0, in memory", "{:.0f}", sweep),
        ("window steps", "sweep steps/s at code 0, window (Xvfb)", "{:.0f}", window_steps),
        ("ratio", "window path / in-memory steps at code 0", "{:.2f}", ratio),
        ("bytes", "terminal bytes/s at code 1, symbols 160 × 50 (KB)", "{:.1f}", terminal("symbols", 160, 50, "bytes")),
        ("revolution", "one revolution at code 1, window (ms; nominal 722 of pauses)", "{:.1f}", revolution),
        ("prelude", "the prelude at code 1 (ms; nominal 3825)", "{:.1f}", prelude),
        ("peak", "peak resident memory, window at code 1 (MiB)", "{:.1f}", peak),
        ("window start", "CPU of the window's first second at code 1 (ms)", "{:.1f}", window_start),
        ("onset", "tone onset after a rest, disk driver (ms after the call)", "{:.1f}", onset),
        ("onset awake", "tone onset with the device awake, disk driver (ms)", "{:.1f}", onset_awake),
        ("record", "--record of 60 s of the show (wall s; goal under 6)", "{:.2f}", record),
        ("record size", "the clip's size (MB; goal under 1)", "{:.2f}", record_size),
    ]


# The CPU figures at code 1, each read against the floor measured just before it.
AGAINST_FLOOR = ("window idle", "kitty", "sixel", "symbols")
FLOOR_LABEL = "CPU s/s of the floor (bare window, 1280 × 960, 60 frames/s)"
# The window's figure, read against the floor with its window on a thread of its own too.
AGAINST_HANDED = ("window idle",)
HANDED_LABEL = "CPU s/s of the floor with its window on a thread of its own"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=1, help="measurements of each figure per build")
    parser.add_argument("--seconds", type=float, default=10, help="length of each timed figure")
    parser.add_argument("--only", default="", help="comma-separated figure keys to measure")
    parser.add_argument("builds", nargs="+")
    options = parser.parse_args()
    builds = [os.path.realpath(b) for b in options.builds]
    chosen = [f for f in figures(options.seconds) if not options.only or f[0] in options.only.split(",")]
    # Figures worked out from others go only with those.
    keys = [f[0] for f in chosen]
    needs = {"ratio": ("in memory", "window steps"), "peak": ("window idle",), "window start": ("window idle",),
             "onset awake": ("onset",), "record size": ("record",)}
    chosen = [f for f in chosen if all(k in keys for k in needs.get(f[0], ()))]
    results = {}
    floors = []
    handed = []
    with Xvfb() as x:
        for run in range(options.runs):
            cache = {}
            for key, label, _, measure in chosen:
                if key in AGAINST_FLOOR:
                    floors.append(floor(builds[0], x.name, options.seconds))
                if key in AGAINST_HANDED:
                    handed.append(floor(builds[0], x.name, options.seconds, handed=True))
                for build in builds:
                    value = measure(build, x.name, cache)
                    cache[(key, build)] = value
                    results.setdefault((key, build), []).append(value)
                    if key in AGAINST_FLOOR:
                        results.setdefault((key + " floor", build), []).append(value / floors[-1])
                    if key in AGAINST_HANDED:
                        results.setdefault((key + " handed", build), []).append(value / handed[-1])
                print(f"  run {run + 1}: {label}: " + " / ".join(
                    f"{cache[(key, b)]:.4g}" for b in builds) +
                    (f" (floor {floors[-1]:.4g})" if key in AGAINST_FLOOR else "") +
                    (f" (handed {handed[-1]:.4g})" if key in AGAINST_HANDED else ""), file=sys.stderr, flush=True)
    rows = []  # label, format, key, or a list of the floor's figures
    if floors:
        rows.append((FLOOR_LABEL, "{:.4f}", floors))
    if handed:
        rows.append((HANDED_LABEL, "{:.4f}", handed))
    for key, label, fmt, _ in chosen:
        rows.append((label, fmt, key))
        if key in AGAINST_FLOOR:
            rows.append(("  the same ÷ the floor measured beside it", "{:.2f}", key + " floor"))
        if key in AGAINST_HANDED:
            rows.append(("  the same ÷ the floor on a thread of its own beside it", "{:.2f}", key + " handed"))
    width = max(len(r[0]) for r in rows)
    head = f"{'figure':{width}}  {'this build':>12}"
    if len(builds) == 2:
        head += f"  {'before':>12}  {'ratio':>7}"
    print(f"medians of {options.runs} run(s), {options.seconds:g} s each timed figure")
    print(head)
    for label, fmt, key in rows:
        if isinstance(key, list):
            print(f"{label:{width}}  {fmt.format(statistics.median(key)):>12}", flush=True)
            continue
        values = [statistics.median(results[(key, b)]) for b in builds]
        line = f"{label:{width}}  {fmt.format(values[0]):>12}"
        if len(builds) == 2:
            line += f"  {fmt.format(values[1]):>12}  {values[0] / values[1] if values[1] else float('nan'):7.2f}"
        print(line, flush=True)


if __name__ == "__main__":
    main()
