#!/usr/bin/env bash
# A terminal that stops reading (a stalled ssh client, a suspended terminal window):
# the radar screen at pace 0 fills what the terminal would take and waits for it, and
# an ending signal still ends the program within 100 ms, with what it owes the
# terminal (its modes, the cursor) put right. The terminal here is tmux, stopped, and
# made larger meanwhile: the picture drawn afresh for the new size is more than the
# terminal's buffers hold.
source "$(dirname "$0")/lib.sh"

# gone PID: the process has ended (a zombie counts: its parent reaps it in its time).
gone() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

# stalled_end SIGNAL: TOOK is the milliseconds from SIGNAL to the program's end, in a
# terminal that stopped reading a second before; then the terminal reads again, and
# the exit code and the modes are checked.
stalled_end() {
  local sig=$1 pid server tty start i
  start_run SDL_AUDIODRIVER=dummy
  wait_for "Enter authorization code now"
  keys 0 Enter
  for _ in $(seq 100); do [ "$(cursor_shown)" = 0 ] && break; sleep 0.1; done
  pid=$(pid_of_run)
  server=$(tmux -L "$SOCKET" display -p '#{pid}')
  tty=$(tmux -L "$SOCKET" display -p '#{pane_tty}')
  kill -STOP "$server"
  stty -F "$tty" cols 320 rows 121
  sleep 1
  start=$(now_ms)
  kill -s "$sig" "$pid"
  for ((i = 0; i < 500; i++)); do gone "$pid" && break; sleep 0.005; done
  TOOK=$(($(now_ms) - start))
  kill -CONT "$server"
  gone "$pid" || fail "SIG$sig: still running 2.5 s after it, the terminal not reading"
  expect_exit $((128 + $(kill -l "$sig"))) 5
  [ "$(cursor_shown)" = 1 ] || fail "SIG$sig: cursor left hidden"
}

for sig in TERM QUIT; do
  within 100 "SIG$sig with the terminal not reading, to the end" stalled_end "$sig"
done

echo "stalled terminal end-to-end: ok"
