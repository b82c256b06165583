#!/usr/bin/env bash
# The terminal display's cost during the radar screen at code 1: bytes written to the
# terminal per second and CPU seconds per wall second, in each mode (kitty, sixel,
# symbols), in a pseudo-terminal of its own that claims a pixel size.
#
#   bench/terminal_bytes.sh [BINARY] [SECONDS]
#
# BINARY defaults to build/radarscope; SECONDS (default 10) is how long each mode is
# measured, after a second for the screen to settle. Needs python3 (for the pty).
set -euo pipefail
BIN=$(realpath "${1:-build/radarscope}")
SECONDS_EACH=${2:-10}
command -v python3 >/dev/null || { echo "python3 missing"; exit 1; }

python3 - "$BIN" "$SECONDS_EACH" <<'PY'
import fcntl, os, pty, select, signal, struct, sys, termios, time

binary, seconds = sys.argv[1], float(sys.argv[2])

def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def run(mode, term, columns, rows, cell_w, cell_h):
    pid, fd = pty.fork()
    if pid == 0:
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(TERM=term, COLORTERM="truecolor", RADARSCOPE_DISPLAY=mode, SDL_AUDIODRIVER="dummy")
        os.execve(binary, [binary], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, columns * cell_w, rows * cell_h))
    os.kill(pid, signal.SIGWINCH)
    seen, typed, start, measured_from, bytes_from, cpu_from = b"", False, None, None, 0, 0.0
    total = 0
    while True:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            total += len(chunk)
            if not typed:
                seen += chunk
                if b"authorization code" in seen:
                    os.write(fd, b"1\r")
                    typed = True
            elif start is None and b"\x1b[?2026h" in chunk:
                start = time.monotonic()
        now = time.monotonic()
        if start is not None and measured_from is None and now - start >= 1.0:
            measured_from, bytes_from, cpu_from = now, total, cpu_seconds(pid)
        if measured_from is not None and now - measured_from >= seconds:
            rate = (total - bytes_from) / (now - measured_from)
            cpu = (cpu_seconds(pid) - cpu_from) / (now - measured_from)
            os.write(fd, b"q")
            break
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        if select.select([fd], [], [], 0.05)[0]:
            try:
                if not os.read(fd, 65536): break
            except OSError:
                break
        if os.waitpid(pid, os.WNOHANG)[0]: break
    else:
        os.kill(pid, signal.SIGKILL)
    try: os.waitpid(pid, 0)
    except ChildProcessError: pass
    return rate, cpu

print(f"radar screen at code 1, {seconds:g} s a mode")
print(f"{'mode':8} {'TERM':15} {'terminal':22} {'KB/s':>8} {'CPU s/s':>8}")
# kitty takes frame edits; other terminals of its protocol get whole frames.
for mode, term, columns, rows, cw, ch, goal in (
        ("kitty", "xterm-kitty", 120, 45, 8, 16, 100),
        ("kitty", "xterm-256color", 120, 45, 8, 16, 100),
        ("sixel", "xterm-256color", 120, 45, 8, 16, 100),
        ("symbols", "xterm-256color", 160, 50, 8, 16, 20),
        ("symbols", "xterm-256color", 80, 25, 8, 16, 20)):
    rate, cpu = run(mode, term, columns, rows, cw, ch)
    size = f"{columns}x{rows}, cell {cw}x{ch}"
    print(f"{mode:8} {term:15} {size:22} {rate / 1000:8.1f} {cpu:8.3f}   (goals: {goal} KB/s, 0.05 CPU s/s)")
PY
