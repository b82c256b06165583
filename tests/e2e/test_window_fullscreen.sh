#!/usr/bin/env bash
# Alt+Enter on a 1280 × 900 screen, where only a whole factor of 1 fits, under a window
# manager: the picture fills the screen's height at its own aspect (1200 × 900,
# centred, black bars left and right), and leaving fullscreen puts the window back
# where it stood, at its size; the window cannot be made smaller than 320 × 240. On a
# 1280 × 1024 screen the 2× window would fit only without its frame: it opens at 1×.
# F11 toggles fullscreen too and Esc leaves it; --fullscreen opens the window so. On an
# X server without a window manager, F11 makes the window cover the screen itself, the
# picture fitted to it, and Esc puts it back; made larger than the screen, it shows the
# picture scaled to it.
source "$(dirname "$0")/lib.sh"
FRAME_TOOL=$(realpath "$2")
for tool in xdotool xprop import convert openbox; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
start_xvfb 1280x900
export DISPLAY=":$DISPLAY_NUM"
openbox >/dev/null 2>&1 &
WM_PIDS=($!)
XVFB_PIDS=()
trap 'kill "${WM_PIDS[@]}" "${XVFB_PIDS[@]}" 2>/dev/null || true; cleanup' EXIT
# The clock stands still, so the picture is the simulated machine's.
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[ -e "$FAKETIME_LIB" ] || { echo "faketime missing"; exit 77; }
start_run "DISPLAY=:$DISPLAY_NUM" "LD_PRELOAD=$FAKETIME_LIB" "FAKETIME=@1993-12-20 12:00:00" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 SDL_AUDIODRIVER=dummy
wait_for "Enter authorization code now"
keys 1 Enter
id=$(find_window --all --pid "$(pid_of_run)" --name '^radarscope$') || fail "no window"
sleep 1
xdotool windowmove --sync "$id" 90 130
geometry() { xdotool getwindowgeometry "$id" | sed -n 's/^ *\(Position\|Geometry\): *\([0-9x,]*\).*/\2/p' | tr '\n' ' '; }
before=$(geometry)

# waits until the window's geometry reads $1
await_geometry() {
  local i
  for i in $(seq 50); do
    [[ "$(geometry)" == $1 ]] && return 0
    sleep 0.1
  done
  fail "window geometry $(geometry), expected $1"
}

xdotool key --window "$id" alt+Return
await_geometry "0,0 1280x900 "
sleep 0.5
import -window root "$WORK/shot.png"
"$FRAME_TOOL" render 1993-12-20 12:00:00 1 "$WORK/frame.ppm"
# What is drawn: its bounding box in the frame, scaled by 900 / 480 and moved 40
# pixels right, is its bounding box on the screen (within a pixel for the rounding).
read -r fw fh fx fy < <(convert "$WORK/frame.ppm" -trim -format '%w %h %X %Y\n' info: | tr -d '+')
read -r sw sh sx sy < <(convert "$WORK/shot.png" -trim -format '%w %h %X %Y\n' info: | tr -d '+')
near() { local d=$(($1 - $2)); [ "${d#-}" -le 2 ]; }
near "$sx" $((40 + fx * 15 / 8)) && near "$sy" $((fy * 15 / 8)) &&
  near "$sw" $((fw * 15 / 8)) && near "$sh" $((fh * 15 / 8)) ||
  fail "on screen ${sw}x${sh}+${sx}+${sy}, frame ${fw}x${fh}+${fx}+${fy}"

xdotool key --window "$id" alt+Return
await_geometry "$before"
xdotool windowsize "$id" 100 100
await_geometry "* 320x240 "
keys q
expect_exit 0

XVFB_PIDS+=("$XVFB_PID")
start_xvfb 1280x1024
export DISPLAY=":$DISPLAY_NUM"
openbox >/dev/null 2>&1 &
WM_PIDS+=($!)
sleep 1
start_run "DISPLAY=:$DISPLAY_NUM" SDL_AUDIODRIVER=dummy
wait_for "Enter authorization code now"
keys 0 Enter
id=$(find_window --all --pid "$(pid_of_run)" --name '^radarscope$') || fail "no window on 1280 × 1024"
await_geometry "*640x480 "
# The frame, as the window manager reports it (left, right, top, bottom), inside the screen.
read -r l r t b < <(xprop -id "$id" -notype _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
position=$(geometry)
position=${position%% *}
x=${position%,*} y=${position#*,}
[ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + 640 + r)) -le 1280 ] && [ $((y + 480 + b)) -le 1024 ] ||
  fail "the frame runs off the screen: window at $x,$y, frame $l $r $t $b"
# F11 toggles fullscreen as Alt+Enter does, Esc leaves it; q in the window still quits.
fullscreen() { xprop -id "$id" -notype _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
await_state() {
  local i
  for i in $(seq 50); do
    if [ "$1" = on ] && fullscreen; then return 0; fi
    if [ "$1" = off ] && ! fullscreen; then return 0; fi
    sleep 0.1
  done
  fail "fullscreen is not $1 after $2"
}
xdotool key --window "$id" F11
await_state on F11
xdotool key --window "$id" F11
await_state off "F11 again"
xdotool key --window "$id" F11
await_state on F11
xdotool key --window "$id" Escape
await_state off Esc
xdotool key --window "$id" q
expect_exit 0

# --fullscreen opens it so.
start_run "DISPLAY=:$DISPLAY_NUM" SDL_AUDIODRIVER=dummy -- "$BIN" --fullscreen
wait_for "Enter authorization code now"
keys 0 Enter
id=$(find_window --all --pid "$(pid_of_run)" --name '^radarscope$') || fail "no window with --fullscreen"
await_state on --fullscreen
await_geometry "0,0 1280x1024 "
keys q
expect_exit 0

XVFB_PIDS+=("$XVFB_PID")
start_xvfb 1280x900
export DISPLAY=":$DISPLAY_NUM"
start_run "DISPLAY=:$DISPLAY_NUM" "LD_PRELOAD=$FAKETIME_LIB" "FAKETIME=@1993-12-20 12:00:00" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 SDL_AUDIODRIVER=dummy
wait_for "Enter authorization code now"
keys 1 Enter
id=$(find_window --all --pid "$(pid_of_run)" --name '^radarscope$') || fail "no window without a window manager"
await_geometry "320,210 640x480 "
xdotool key --window "$id" F11
await_geometry "0,0 1280x900 "
sleep 0.5
import -window root "$WORK/shot.png"
# As under the window manager: the picture 900 / 480 times its size, 40 pixels right.
read -r sw sh sx sy < <(convert "$WORK/shot.png" -trim -format '%w %h %X %Y\n' info: | tr -d '+')
near "$sx" $((40 + fx * 15 / 8)) && near "$sy" $((fy * 15 / 8)) &&
  near "$sw" $((fw * 15 / 8)) && near "$sh" $((fh * 15 / 8)) ||
  fail "without a window manager, on screen ${sw}x${sh}+${sx}+${sy}, frame ${fw}x${fh}+${fx}+${fy}"
xdotool key --window "$id" Escape
await_geometry "320,210 640x480 "
# Larger than the screen, as a server without a window manager lets it be made: the
# picture 3 times its size, 40 and 30 pixels in, as far as the screen shows it; and
# back at 640 × 480 the picture as it was. Read from the texts above the scope, which
# stand still: their box in the frame's top 56 rows, scaled.
read -r tw th tx ty < <(convert "$WORK/frame.ppm" -crop 640x56+0+0 +repage -trim -format '%w %h %X %Y\n' info: | tr -d '+')
texts_at() {  # SCALE X Y WHAT: the texts' box in the window, cut off at the screen's edge
  local scale=$1 w h x y
  sleep 0.5
  import -window root "$WORK/shot.png"
  read -r w h x y < <(convert "$WORK/shot.png" -crop "960x$(($3 + 56 * scale))+320+210" +repage -trim \
    -format '%w %h %X %Y\n' info: | tr -d '+')
  near "$x" $(($2 + tx * scale)) && near "$y" $(($3 + ty * scale)) && near "$h" $((th * scale)) &&
    { [ "$scale" != 1 ] || near "$w" "$tw"; } ||
    fail "$4: the texts at ${w}x${h}+${x}+${y} in the window, the frame's ${tw}x${th}+${tx}+${ty}"
}
xdotool windowsize "$id" 2000 1500
await_geometry "320,210 2000x1500 "
texts_at 3 40 30 "2000 × 1500"
xdotool windowsize "$id" 640 480
await_geometry "320,210 640x480 "
texts_at 1 0 0 "back at 640 × 480"
keys q
expect_exit 0
echo "fullscreen end-to-end: ok"
