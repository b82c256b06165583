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

PYTHONPATH="$(dirname "$0")" python3 - "$BIN" "$SECONDS_EACH" <<'PY'
import sys
from figures import CELL_H, CELL_W, in_terminal

binary, seconds = sys.argv[1], float(sys.argv[2])
print(f"radar screen at code 1, {seconds:g} s a mode")
print(f"{'mode':8} {'TERM':15} {'terminal':22} {'KB/s':>8} {'CPU s/s':>8}")
# kitty takes frame edits; other terminals of its protocol get whole frames.
for mode, term, columns, rows, goal in (
        ("kitty", "xterm-kitty", 120, 45, 100),
        ("kitty", "xterm-256color", 120, 45, 100),
        ("sixel", "xterm-256color", 120, 45, 100),
        # Below 1:1: the picture shrunk, its texts as characters.
        ("kitty", "xterm-kitty", 80, 24, 100),
        ("sixel", "xterm-256color", 80, 24, 100),
        ("symbols", "xterm-256color", 160, 50, 20),
        ("symbols", "xterm-256color", 120, 40, 20),
        ("symbols", "xterm-256color", 80, 25, 20)):
    rate, cpu, _ = in_terminal([binary], mode, columns, rows, seconds, type_code="1", term=term)
    size = f"{columns}x{rows}, cell {CELL_W}x{CELL_H}"
    print(f"{mode:8} {term:15} {size:22} {rate / 1000:8.1f} {cpu:8.4f}   (goals: {goal} KB/s, 0.02 CPU s/s)")
PY
