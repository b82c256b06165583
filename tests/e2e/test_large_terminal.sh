#!/usr/bin/env bash
# A terminal that claims to be enormous (20000 × 20000 cells, from the start or after
# a resize): the symbols picture takes no more cells than it has pixels to show, the
# memory stays small, and "q" is acted on at once.
source "$(dirname "$0")/lib.sh"

MAX_RSS_KB=200000
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }

# huge_then_quit PID: the radar screen runs in the huge terminal; then "q" ends it.
huge_then_quit() {
  local pid=$1 rss
  sleep 2
  rss=$(rss_kb "$pid")
  echo "resident in a 20000 x 20000 terminal: $rss kB"
  [ -n "$rss" ] || fail "the program ended in a 20000 x 20000 terminal"
  [ "$rss" -le "$MAX_RSS_KB" ] || fail "$rss kB resident in a 20000 x 20000 terminal"
  keys q
  expect_exit 0 5
}

# Enormous from the start.
start_run SDL_AUDIODRIVER=dummy -- bash -c 'stty cols 20000 rows 20000 && exec "$0"' "$BIN"
wait_for "Enter authorization code now"
keys 0 Enter
huge_then_quit "$(pid_of_run)"

# Made enormous on the radar screen.
start_run SDL_AUDIODRIVER=dummy
wait_for "Enter authorization code now"
keys 0 Enter
for _ in $(seq 100); do [ "$(cursor_shown)" = 0 ] && break; sleep 0.1; done
stty -F "$(tmux -L "$SOCKET" display -p '#{pane_tty}')" cols 20000 rows 20000
huge_then_quit "$(pid_of_run)"

echo "large terminal end-to-end: ok"
