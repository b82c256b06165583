#!/usr/bin/env bash
# Endless input: /dev/zero, /dev/urandom, `yes 0`, a line of 50 MB. The memory stays
# small (the keyboard buffer and one read), and SIGTERM ends the program within a
# second while the flood goes on. The terminal shows the run (standard output); the
# flood is standard input. And a paste longer than the keyboard buffer loses no key.
source "$(dirname "$0")/lib.sh"

MAX_RSS_KB=150000
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status" 2>/dev/null || true; }

# flooded SNIPPET: runs the program ("$0") as the bash SNIPPET says.
flooded() { start_run SDL_AUDIODRIVER=dummy -- bash -c "$1" "$BIN"; }

# still_small PID WHAT: after 3 s of flood, the peak resident memory is bounded.
still_small() {
  local peak
  sleep 3
  peak=$(peak_kb "$1")
  echo "$2: $peak kB at the most after 3 s"
  [ -n "$peak" ] || fail "$2: the program had ended"
  [ "$peak" -le "$MAX_RSS_KB" ] || fail "$2: $peak kB resident"
}

# flood_then_term SNIPPET: a run flooded as SNIPPET says stays small for 3 s; TOOK is
# the milliseconds from SIGTERM to its end (with 143).
flood_then_term() {
  local pid start i
  flooded "$1"
  pid=$(pid_of_run)
  still_small "$pid" "$1"
  start=$(now_ms)
  kill -TERM "$pid"
  for ((i = 0; i < 300; i++)); do [ -s "$WORK/after" ] && break; sleep 0.01; done
  TOOK=$(($(now_ms) - start))
  expect_exit 143 5
}

for source in 'exec "$0" </dev/zero' 'yes 0 | exec "$0"'; do
  within 1000 "$source: SIGTERM in the flood, to the end" flood_then_term "$source"
done

# Random bytes, after an "x" that no Backspace or Esc among them may take back: the
# first Enter ends the line, whose first run is then no number. (Random bytes alone
# may well make a number: "5" and a blank is a pace of 5.)
flooded 'exec "$0" < <(printf x; tr -d "\010\033\177" </dev/urandom)'
expect_exit 106 10

# One line of 50 MB of digits: the line holds what the prompt allows, the memory stays
# small, and the number is too large: 106.
flooded '{ head -c 50000000 /dev/zero | tr "\0" 1; echo; } | exec "$0"'
pid=$(pid_of_run)
peak=0
while [ ! -s "$WORK/after" ]; do
  now=$(peak_kb "$pid")
  [ -n "$now" ] && [ "$now" -gt "$peak" ] && peak=$now
  sleep 0.05
done
echo "a line of 50 MB: $peak kB at the most"
[ "$peak" -le "$MAX_RSS_KB" ] || fail "a line of 50 MB: $peak kB resident"
expect_exit 106 60

# A paste of more keys than the keyboard buffer holds loses none: 5000 times "x" and
# Backspace, then "0" and Enter, go to the radar screen at pace 0.
start_run SDL_AUDIODRIVER=dummy
wait_for "Enter authorization code now"
for _ in $(seq 5000); do printf 'x\x7f'; done >"$WORK/paste"
printf '0\r' >>"$WORK/paste"
tmux -L "$SOCKET" load-buffer "$WORK/paste"
tmux -L "$SOCKET" paste-buffer
for _ in $(seq 150); do [ "$(cursor_shown)" = 0 ] && break; sleep 0.1; done
[ "$(cursor_shown)" = 0 ] || fail "the paste's Enter was lost: no radar screen"
keys q
expect_exit 0 5

echo "floods end-to-end: ok"
