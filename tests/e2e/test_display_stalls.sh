#!/usr/bin/env bash
# A display server that stops answering (SIGSTOP) holds nothing up: on the radar
# screen, before the window has opened, and a Wayland compositor alike, `q` (typed in
# the terminal) and SIGTERM end the program within a second, the terminal left as it
# was and the server still stopped. A server stopped for longer than a few seconds, or
# gone (killed), is a lost display: the same message and exit code 1 on X11 and on
# Wayland.
source "$(dirname "$0")/lib.sh"
for tool in xdotool weston; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
LOST="radarscope: the display was lost"
start_xvfb 1024x768
RUNTIME="$WORK/runtime"
mkdir -m 700 "$RUNTIME"
WESTON_PID=
# The servers go on again (one stopped would not end), then go.
end_servers() {
  local pid
  for pid in "$WESTON_PID" "$XVFB_PID"; do
    [ -n "$pid" ] || continue
    kill -CONT "$pid" 2>/dev/null || true
  done
  [ -n "$WESTON_PID" ] && { kill "$WESTON_PID" 2>/dev/null || true; }
  cleanup
}
trap end_servers EXIT

DISPLAY=":$DISPLAY_NUM" XDG_RUNTIME_DIR="$RUNTIME" weston --no-config --idle-time=0 \
  --backend=x11-backend.so --width=800 --height=600 --socket=wl >"$WORK/weston.log" 2>&1 &
WESTON_PID=$!
for _ in $(seq 100); do [ -S "$RUNTIME/wl" ] && break; sleep 0.1; done
[ -S "$RUNTIME/wl" ] || { cat "$WORK/weston.log"; fail "weston did not start"; }

stopped() { [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = T ]; }

# A window of the run's on the X display: the radar screen is up.
window_up() { DISPLAY=":$DISPLAY_NUM" find_window --all --pid "$(pid_of_run)" --name '^radarscope$' >/dev/null; }

# Light blue (the scope) on the X screen: weston's output shows the radar screen.
scope_on_x() {
  local blue
  for _ in $(seq 100); do
    DISPLAY=":$DISPLAY_NUM" import -window root "$WORK/screen.png"
    blue=$(convert "$WORK/screen.png" -alpha off -fill black +opaque '#5555FF' -fill white -opaque '#5555FF' \
      -format '%[fx:round(mean*w*h)]' info:)
    [ "$blue" -ge 1000 ] && return 0
    sleep 0.1
  done
  return 1
}

# start_on SERVER: the program at code 1, on X (x11) or on weston (wayland).
start_on() {
  if [ "$1" = x11 ]; then
    start_run "DISPLAY=:$DISPLAY_NUM" SDL_AUDIODRIVER=dummy
  else
    start_run "XDG_RUNTIME_DIR=$RUNTIME" WAYLAND_DISPLAY=wl SDL_AUDIODRIVER=dummy
  fi
  wait_for "Enter authorization code now"
}

# stalled CASE ENDING: the server stopped as CASE says, then ENDING (q or TERM); TOOK
# is the milliseconds from the ending to the program's end.
stalled() {
  local case=$1 ending=$2 server pid start i want=0
  case $case in
    x11-radar | x11-start) server=$XVFB_PID; start_on x11 ;;
    wayland-radar) server=$WESTON_PID; start_on wayland ;;
  esac
  if [ "$case" = x11-start ]; then
    kill -STOP "$server"
    keys 1 Enter
    wait_for "Connected"
  else
    keys 1 Enter
    if [ "$case" = x11-radar ]; then window_up || fail "$case: no window"; else scope_on_x || fail "$case: no window"; fi
    kill -STOP "$server"
  fi
  sleep 0.5
  pid=$(pid_of_run)
  start=$(now_ms)
  if [ "$ending" = q ]; then keys q; else kill -TERM "$pid"; want=143; fi
  for ((i = 0; i < 300; i++)); do [ -s "$WORK/after" ] && break; sleep 0.01; done
  TOOK=$(($(now_ms) - start))
  stopped "$server" || fail "$case: the server is no longer stopped"
  expect_exit "$want" 1
  kill -CONT "$server"
  [ "$(cursor_shown)" = 1 ] || fail "$case, $ending: cursor left hidden"
}

for case in x11-radar x11-start wayland-radar; do
  for ending in q TERM; do
    within 1000 "$case stopped, then $ending, to the end" stalled "$case" "$ending"
  done
done

# lost SERVER HOW: on the radar screen the server is stopped for good (stop) or killed
# (kill); the run ends with 1 and says why.
lost() {
  local server
  start_on "$1"
  keys 1 Enter
  if [ "$1" = x11 ]; then server=$XVFB_PID; window_up || fail "no window"; else server=$WESTON_PID; scope_on_x || fail "no window"; fi
  kill "-$([ "$2" = stop ] && echo STOP || echo KILL)" "$server"
  expect_exit 1 15
  [ "$2" = stop ] && kill -CONT "$server"
  screen_text | grep -qF "$LOST" || fail "$1 $2: no word of the lost display"
  echo "$1, server $2: exit 1, \"$LOST\""
}
lost x11 stop
lost wayland kill
lost x11 kill

echo "display stalls end-to-end: ok"
