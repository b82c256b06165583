#!/usr/bin/env bash
# Print Screen in the window under Xvfb, the clock standing still with faketime: the
# picture as the program drew it goes to XDG_PICTURES_DIR as a PNG named by the
# program's clock, equal to the simulated machine's framebuffer at that moment, and the
# window's title says where; into a folder that cannot be written the title says so
# and the run goes on. The program itself never sees the key.
source "$(dirname "$0")/lib.sh"
FRAME_TOOL=$(realpath "$2")
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[ -e "$FAKETIME_LIB" ] || { echo "faketime missing"; exit 77; }
for tool in xdotool xprop compare; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
start_xvfb
export DISPLAY=":$DISPLAY_NUM"

title() { xprop -id "$1" -notype WM_NAME | sed 's/^WM_NAME = "\(.*\)"$/\1/'; }
await_title() {
  local i
  for i in $(seq 50); do
    [[ "$(title "$1")" == $2 ]] && return 0
    sleep 0.1
  done
  fail "window title '$(title "$1")', expected $2"
}

mkdir -p "$WORK/pictures"
start_run "DISPLAY=:$DISPLAY_NUM" "LD_PRELOAD=$FAKETIME_LIB" "FAKETIME=1993-12-20 12:00:00" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 SDL_AUDIODRIVER=dummy "XDG_PICTURES_DIR=$WORK/pictures"
wait_for "Enter authorization code now"
keys 1 Enter
id=$(find_window --all --pid "$(pid_of_run)" --name '^radarscope$') || fail "no window"
sleep 2
xdotool key --window "$id" Print
picture="$WORK/pictures/radarscope-1993-12-20-120000.png"
await_title "$id" "radarscope: saved $picture"
[ -s "$picture" ] || fail "no picture at $picture: $(ls "$WORK/pictures")"
"$FRAME_TOOL" render 1993-12-20 12:00:00 1 "$WORK/frame.ppm"
differing=$(compare -metric AE "$picture" "$WORK/frame.ppm" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "the saved picture differs from the framebuffer in $differing pixels"
await_title "$id" radarscope
xdotool key --window "$id" q
expect_exit 0

# A folder that is not there: the title says so, and the run goes on. (Started as su
# and sudo leave it, with XDG_RUNTIME_DIR unset beside a WAYLAND_DISPLAY: nothing of
# the libraries' lands on the console.)
start_run "DISPLAY=:$DISPLAY_NUM" SDL_AUDIODRIVER=dummy "XDG_PICTURES_DIR=$WORK/none" WAYLAND_DISPLAY=wayland-0 \
  -- env -u XDG_RUNTIME_DIR "$BIN"
wait_for "Enter authorization code now"
keys 1 Enter
id=$(find_window --all --pid "$(pid_of_run)" --name '^radarscope$') || fail "no window"
sleep 1
[ "$(screen_text | grep -cv '^$')" = 3 ] || fail "lines on the console besides the prelude's"
sleep 1
xdotool key --window "$id" Print
await_title "$id" "radarscope: could not save $WORK/none/*"
[ ! -e "$WORK/none" ] || fail "made the folder"
xdotool key --window "$id" q
expect_exit 0
echo "window picture end-to-end: ok"
