#!/usr/bin/env bash
# A sound server that stops answering (a real PulseAudio server on a null sink, in a
# private home and runtime folder, stopped with SIGSTOP) never holds the program up:
# stopped before the start, in a long pause of the dial-up, on the radar screen with
# the stream running or at rest. The prompt comes, the run goes on (silent), and each
# way out (a bad entry, Ctrl+\, q, SIGTERM, Ctrl-Break) is done within a second with
# the terminal restored. So too with an output whose open() blocks: SDL's disk driver
# on a FIFO that nobody reads.
source "$(dirname "$0")/lib.sh"

command -v pulseaudio >/dev/null || { echo "pulseaudio missing"; exit 77; }

PA=$WORK/pa
mkdir -p "$PA/home" "$PA/run"
chmod 700 "$PA/run"
PA_ENV=(HOME="$PA/home" XDG_RUNTIME_DIR="$PA/run")
PA_PID=

stop_pulse() {
  [ -n "$PA_PID" ] || return 0
  kill -CONT "$PA_PID" 2>/dev/null || true
  kill "$PA_PID" 2>/dev/null || true
  wait "$PA_PID" 2>/dev/null || true
  PA_PID=
}
trap 'stop_pulse; cleanup' EXIT

start_pulse() {
  stop_pulse
  env "${PA_ENV[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L module-null-sink -L module-native-protocol-unix >"$WORK/pulse.log" 2>&1 &
  PA_PID=$!
  for _ in $(seq 100); do
    env "${PA_ENV[@]}" pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "the sound server did not start: $(cat "$WORK/pulse.log")"
}

# The program is one of the server's clients (so the cases below stall its stream).
expect_client() {
  for _ in $(seq 50); do
    env "${PA_ENV[@]}" pactl list short clients 2>/dev/null | grep -q radarscope && return 0
    sleep 0.1
  done
  fail "the program is not a client of the sound server"
}

wait_radar_screen() {
  for _ in $(seq 100); do [ "$(cursor_shown)" = 0 ] && return 0; sleep 0.1; done
  fail "the radar screen did not come"
}

# The sweep goes on: the screen changes.
expect_sweeping() {
  local before
  before=$(screen_text)
  for _ in $(seq 20); do
    sleep 0.1
    [ "$(screen_text)" != "$before" ] && return 0
  done
  fail "the radar screen stands still"
}

# ends_within CODE MS WHAT COMMAND...: runs COMMAND (a key, a signal); the program ends
# with CODE within MS, the terminal's modes restored and the cursor shown.
ends_within() {
  local want=$1 limit=$2 what=$3 start took got
  shift 3
  start=$(now_ms)
  "$@"
  for _ in $(seq 500); do [ -s "$WORK/after" ] && break; sleep 0.02; done
  took=$(($(now_ms) - start))
  got=$(wait_exit 1)
  echo "$what: exit $got after $took ms"
  [ "$got" = "$want" ] || fail "$what: exit $got, expected $want"
  [ "$took" -le "$limit" ] || fail "$what: the end took $took ms, more than $limit"
  cmp -s "$WORK/before" "$WORK/after" || fail "$what: terminal modes not restored"
  [ "$(cursor_shown)" = 1 ] || fail "$what: cursor left hidden"
}

term_run() { kill -TERM "$RUN_PID"; }

# Stopped before the start: the prompt comes; a bad entry ends it.
start_pulse
kill -STOP "$PA_PID"
start_run "${PA_ENV[@]}"
wait_for "Enter authorization code now" 3
ends_within 106 1000 "stopped before the start, a bad entry" keys x Enter

# In the dial-up at code 3, in the second of silence after the tones (where the
# device rests): the dial-up goes on, Ctrl+\ ends it.
start_pulse
start_run "${PA_ENV[@]}"
wait_for "Enter authorization code now"
expect_client
keys 3 Enter
wait_for "Dialing" 5
sleep 3.2
kill -STOP "$PA_PID"
wait_for "Waiting for connect" 10
ends_within 131 1000 "stopped in a pause at code 3, Ctrl+\\" keys 'C-\'

# On the radar screen just after the tones (the stream running), then q; and a while
# later (the device at rest), then SIGTERM.
for ending in q TERM; do
  start_pulse
  start_run "${PA_ENV[@]}"
  wait_for "Enter authorization code now"
  expect_client
  keys 0 Enter
  wait_radar_screen
  [ "$ending" = TERM ] && sleep 2
  kill -STOP "$PA_PID"
  expect_sweeping
  RUN_PID=$(pid_of_run)
  case $ending in
    q) ends_within 0 1000 "stopped on the radar screen, q" keys q ;;
    TERM) ends_within 143 1000 "stopped on the radar screen at rest, SIGTERM" term_run ;;
  esac
done
stop_pulse

# The disk driver on a FIFO with no reader: its open() blocks for good.
mkfifo "$WORK/sound.fifo"
start_run SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/sound.fifo"
wait_for "Enter authorization code now" 3
keys 0 Enter
wait_radar_screen
expect_sweeping
ends_within 255 1000 "a blocking open, Ctrl-Break" keys C-c

echo "sound server end-to-end: ok"
