#!/usr/bin/env bash
# A Wayland desktop without X: weston (its X11 backend, nested in Xvfb so that its
# output can be looked at and typed into), the program started with DISPLAY unset.
# The radar screen opens in a Wayland window, not in the terminal, and "q" typed in
# that window ends it with 0. A compositor without a seat (weston's headless backend),
# on which SDL's video start would crash, gets the terminal display, and "q" there
# ends it with 0.
source "$(dirname "$0")/lib.sh"
for tool in weston xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
start_xvfb 1024x768
RUNTIME="$WORK/runtime"
mkdir -m 700 "$RUNTIME"
WESTONS=()
trap 'for p in "${WESTONS[@]}"; do kill "$p" 2>/dev/null || true; done; cleanup' EXIT

# start_weston SOCKET BACKEND [OPTIONS]: a compositor listening on $RUNTIME/SOCKET.
start_weston() {
  local socket=$1 backend=$2 i
  shift 2
  DISPLAY=":$DISPLAY_NUM" XDG_RUNTIME_DIR="$RUNTIME" weston --no-config --idle-time=0 \
    --backend="$backend" --socket="$socket" "$@" >"$WORK/$socket.log" 2>&1 &
  WESTONS+=($!)
  for i in $(seq 100); do [ -S "$RUNTIME/$socket" ] && return 0; sleep 0.1; done
  cat "$WORK/$socket.log"
  fail "weston ($backend) did not start"
}

# Light blue pixels (the scope's circle and the beam) on the X screen.
blue_on_screen() {
  DISPLAY=":$DISPLAY_NUM" import -window root "$WORK/screen.png"
  convert "$WORK/screen.png" -alpha off -fill black +opaque '#5555FF' -fill white -opaque '#5555FF' \
    -format '%[fx:round(mean*w*h)]' info:
}

picture_in_terminal() { tmux -L "$SOCKET" capture-pane -e -p | grep -q '85;85;255'; }

start_weston windowed x11-backend.so --width=1024 --height=768
start_weston seatless headless-backend.so

start_run "XDG_RUNTIME_DIR=$RUNTIME" WAYLAND_DISPLAY=windowed SDL_AUDIODRIVER=dummy
wait_for "Enter authorization code now"
keys 1 Enter
blue=0
for _ in $(seq 100); do
  blue=$(blue_on_screen)
  [ "$blue" -ge 1000 ] && break
  sleep 0.1
done
[ "$blue" -ge 1000 ] || { picture_in_terminal && fail "the terminal display, not a window"; fail "no radar screen on weston's output ($blue light blue pixels)"; }
picture_in_terminal && fail "a window and a picture in the terminal"
# Typed into weston's output, which hands the keys to the window it has focused.
weston_window=$(DISPLAY=":$DISPLAY_NUM" xdotool search --class '^Weston Compositor$' | head -n1)
[ -n "$weston_window" ] || fail "no weston window"
# The compositor gives the keyboard to a new surface in its own time (later still on a
# loaded machine): a q typed before then is lost, so it is typed again until one lands.
for _ in $(seq 10); do
  DISPLAY=":$DISPLAY_NUM" xdotool windowfocus --sync "$weston_window" key q
  for _ in $(seq 10); do [ -s "$WORK/after" ] && break 2; sleep 0.1; done
done
expect_exit 0

start_run "XDG_RUNTIME_DIR=$RUNTIME" WAYLAND_DISPLAY=seatless SDL_AUDIODRIVER=dummy RADARSCOPE_DISPLAY=window
wait_for "Enter authorization code now"
keys 1 Enter
shown=no
for _ in $(seq 100); do
  picture_in_terminal && { shown=yes; break; }
  sleep 0.1
done
[ "$shown" = yes ] || fail "no picture in the terminal with a seatless compositor"
keys q
expect_exit 0
echo "wayland end-to-end: ok"
