#!/usr/bin/env bash
# Endless input: /dev/zero, /dev/urandom, `yes 0`, a line of 50 MB. The memory stays
# small (the keyboard buffer and one read), and SIGTERM ends the program within a
# second while the flood goes on. The terminal shows the run (standard output); the
# flood is standard input. And a Ctrl-C behind a long paste is not held up by it.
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

# Ctrl-C behind a paste of 200 000 characters, at the prompt and on the radar screen
# at pace 1: the program takes what was typed as it comes (what finds the keyboard
# buffer full is dropped), so the Ctrl-C reaches it within a second and it ends with
# 255. TOOK: from the Ctrl-C to the end.
head -c 200000 /dev/zero | tr '\0' a >"$WORK/paste"
pasted_break() {
  local start i
  start_run SDL_AUDIODRIVER=dummy
  wait_for "Enter authorization code now"
  if [ "$1" = radar ]; then
    keys 1 Enter
    for _ in $(seq 150); do [ "$(cursor_shown)" = 0 ] && break; sleep 0.1; done
    [ "$(cursor_shown)" = 0 ] || fail "no radar screen"
  fi
  tmux -L "$SOCKET" load-buffer "$WORK/paste"
  tmux -L "$SOCKET" paste-buffer
  keys C-c
  start=$(now_ms)
  for ((i = 0; i < 1000; i++)); do [ -s "$WORK/after" ] && break; sleep 0.01; done
  TOOK=$(($(now_ms) - start))
  expect_exit 255 5
}
for where in prompt radar; do
  within 1000 "Ctrl-C behind a paste of 200 000 characters ($where)" pasted_break "$where"
done

echo "floods end-to-end: ok"
