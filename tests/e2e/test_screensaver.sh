#!/usr/bin/env bash
# --screensaver under Xvfb: in the window a screensaver daemon hands over (here one
# that xev makes, named by --window-id and by XSCREENSAVER_WINDOW), the radar screen
# at once, with no prelude, scaled to fit it; SIGTERM ends it with 0. On its own it
# goes fullscreen, and any key ends it with 0.
source "$(dirname "$0")/lib.sh"
for tool in xev xdotool xprop convert openbox; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
start_xvfb 1024x768
export DISPLAY=":$DISPLAY_NUM"
xev -geometry 400x300+200+100 >"$WORK/xev.log" 2>&1 &
XEV_PID=$!
trap 'kill "$XEV_PID" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 50); do grep -q "Outer window is" "$WORK/xev.log" && break; sleep 0.1; done
window=$(sed -n 's/^Outer window is \(0x[0-9a-f]*\).*/\1/p' "$WORK/xev.log")
[ -n "$window" ] || fail "xev made no window"

# light_blue X Y W H: the light blue pixels of the screen in that box.
light_blue() {
  import -window root -crop "${3}x${4}+${1}+${2}" +repage "$WORK/box.png"
  convert "$WORK/box.png" -fill black +opaque '#5555FF' -fill white -opaque '#5555FF' -format '%[fx:int(mean*w*h+0.5)]' info:
}

for how in option variable; do
  if [ "$how" = option ]; then
    "$BIN" --screensaver --window-id "$window" </dev/null >"$WORK/out" 2>&1 &
  else
    XSCREENSAVER_WINDOW=$window "$BIN" --screensaver </dev/null >"$WORK/out" 2>&1 &
  fi
  pid=$!
  sleep 2
  # The scope's ring, 180 pixels across at 1 : 1, is 112 across in 400 × 300: light
  # blue inside the window, none outside it.
  inside=$(light_blue 200 100 400 300)
  outside=$(light_blue 600 100 300 300)
  [ "$inside" -gt 300 ] || fail "$how: $inside light blue pixels in the window"
  [ "$outside" = 0 ] || fail "$how: $outside light blue pixels outside the window"
  kill -TERM "$pid"
  code=0
  wait "$pid" || code=$?
  [ "$code" = 0 ] || fail "$how: SIGTERM ended it with $code"
  grep -q "authorization" "$WORK/out" && fail "$how: the prelude ran"
done

# On its own: fullscreen (which a window manager does), and a key ends it.
openbox >/dev/null 2>&1 &
WM_PID=$!
trap 'kill "$XEV_PID" "$WM_PID" 2>/dev/null || true; cleanup' EXIT
sleep 1
"$BIN" --screensaver </dev/null >"$WORK/out" 2>&1 &
pid=$!
id=$(find_window --all --pid "$pid" --name '^radarscope$') || fail "no window of its own"
for _ in $(seq 50); do
  xprop -id "$id" -notype _NET_WM_STATE 2>/dev/null | grep -q FULLSCREEN && break
  [ "$(xdotool getwindowgeometry "$id" | sed -n 's/^ *Geometry: //p')" = 1024x768 ] && break
  sleep 0.1
done
[ "$(xdotool getwindowgeometry "$id" | sed -n 's/^ *Geometry: //p')" = 1024x768 ] || fail "not fullscreen"
sleep 1
xdotool key --window "$id" space
code=0
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || code=$?
[ "$code" = 0 ] || fail "a key ended it with $code"
echo "screensaver end-to-end: ok"
