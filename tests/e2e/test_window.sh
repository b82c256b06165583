#!/usr/bin/env bash
# The radar screen in a real SDL2 window under Xvfb, the clock standing still on
# Christmas Eve at 18:00 with faketime: the window shows exactly what the simulated
# machine draws (outside the beam's disc), the last message included, and has the
# build's 64 × 64 icon; inside the disc a beam of at most about ten degrees at codes 0
# and 1, and on a day without the show nothing of the target; "q" in the terminal or
# the window ends with 0, Ctrl+C with 255, the terminal left as it was; a terminal
# mode named in RADARSCOPE_DISPLAY is used even with the window to be had.
source "$(dirname "$0")/lib.sh"
FRAME_TOOL=$(realpath "$2")
# libfaketime preloaded (not through the faketime wrapper, which a Ctrl+C would end
# before the program), the clock standing still, pauses on the real monotonic clock.
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[ -e "$FAKETIME_LIB" ] || { echo "faketime missing"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 77; }
command -v xprop >/dev/null || { echo "xprop missing"; exit 77; }
ICON="$(dirname "$BIN")/icons/hicolor/64x64/apps/radarscope.png"
start_xvfb
export DISPLAY=":$DISPLAY_NUM"

run_in_window() {
  start_run "DISPLAY=:$DISPLAY_NUM" "LD_PRELOAD=$FAKETIME_LIB" "FAKETIME=$1" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 SDL_AUDIODRIVER=dummy
  wait_for "Enter authorization code now"
  keys "$2" Enter
}

window_id() {
  export DISPLAY=":$DISPLAY_NUM"
  find_window --all --pid "$(pid_of_run)" --name '^radarscope$' || fail "no window"
}

# scope_shots CODE: ten screenshots of the window 0.2 s apart, each checked inside the
# beam's disc: no white or red (no target today), never more light blue than twelve
# degrees of the disc (3370 pixels; the whole disc is 101 000), and a beam of at least
# 200 pixels (most of a degree) in every shot at code 1, in most at code 0.
scope_shots() {
  local code=$1 id shot counts blue white red seen=0
  id=$(window_id)
  sleep 1
  for shot in $(seq 10); do
    import -window "$id" "$WORK/scope.png"
    convert "$WORK/scope.png" "$WORK/scope.ppm"
    counts=$("$FRAME_TOOL" scope "$WORK/scope.ppm")
    read -r _ blue _ white _ red <<<"$counts"
    echo "code $code shot $shot: $counts"
    if [ "$white" -ne 0 ] || [ "$red" -ne 0 ] || [ "$blue" -gt 3370 ] || { [ "$code" = 1 ] && [ "$blue" -lt 200 ]; }; then
      mkdir -p /tmp/radarscope-e2e && cp "$WORK/scope.png" "/tmp/radarscope-e2e/scope-$code.png"
      fail "code $code: $counts inside the scope (screenshot in /tmp/radarscope-e2e/scope-$code.png)"
    fi
    [ "$blue" -ge 200 ] && seen=$((seen + 1))
    sleep 0.2
  done
  [ "$seen" -ge 7 ] || fail "code $code: a beam in only $seen of 10 shots"
}

run_in_window '1993-12-24 12:00:00' 0
scope_shots 0
keys q
expect_exit 0

# shows_the_show SERVER: the window, once the track has run its course, is exactly the
# simulated machine's framebuffer.
shows_the_show() {
  local same=no
  id=$(window_id)
  "$FRAME_TOOL" render 2026-12-24 18:00:00 0 "$WORK/frame.ppm"
  # The track runs its course in about a second at code 0 (longer in a slow build):
  # look until the window shows its end.
  for _ in $(seq 30); do
    sleep 1
    import -window "$id" "$WORK/shot.png"
    convert "$WORK/shot.png" "$WORK/shot.ppm"
    if "$FRAME_TOOL" compare "$WORK/shot.ppm" "$WORK/frame.ppm" >"$WORK/compare.txt" 2>&1; then same=yes; break; fi
  done
  cat "$WORK/compare.txt"
  if [ "$same" != yes ]; then
    mkdir -p /tmp/radarscope-e2e && cp "$WORK/shot.png" "/tmp/radarscope-e2e/window-$1.png"
    fail "$1: window differs from the framebuffer (screenshot in /tmp/radarscope-e2e/window-$1.png)"
  fi
}

# On a server without shared memory, the window draws the picture itself.
first_xvfb=$XVFB_PID first_display=$DISPLAY_NUM
start_xvfb 1280x1024 -extension MIT-SHM
export DISPLAY=":$DISPLAY_NUM"
run_in_window '2026-12-24 18:00:00' 0
shows_the_show "no shared memory"
keys q
expect_exit 0
kill "$XVFB_PID"
XVFB_PID=$first_xvfb DISPLAY_NUM=$first_display
export DISPLAY=":$DISPLAY_NUM"

run_in_window '2026-12-24 18:00:00' 0
shows_the_show "shared memory"
# The window's icon, as the X server holds it (width, height, then ARGB pixels), is
# the icon installed for the menus.
xprop -id "$id" -notype 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //' >"$WORK/icon.txt"
convert "$ICON" -depth 8 rgba:- | perl -e 'local $/; my $d = <STDIN>;
  print join(", ", 64, 64, map { my ($r, $g, $b, $a) = unpack("C4", substr($d, $_ * 4, 4));
    ($a << 24) | ($r << 16) | ($g << 8) | $b } 0 .. length($d) / 4 - 1), "\n"' >"$WORK/icon-file.txt"
cmp -s "$WORK/icon.txt" "$WORK/icon-file.txt" || fail "the window's icon is not $ICON: $(head -c 80 "$WORK/icon.txt")"
keys q
expect_exit 0

# "q" pressed in the window.
run_in_window '1993-12-24 12:00:00' 1
scope_shots 1
id=$(window_id)
xdotool key --window "$id" shift+q
sleep 0.5
[ -s "$WORK/after" ] && fail "uppercase Q ended the program"
xdotool key --window "$id" q
expect_exit 0

# Ctrl+C in the terminal while the window is up.
run_in_window '1993-12-24 12:00:00' 1
window_id >/dev/null
sleep 1
keys C-c
expect_exit 255
screen_text | grep -q '^\^C$' || fail "no ^C on the console"

# The display goes away under the running program: it ends with the display
# library's message and exit code 1, the terminal as it was, no hang.
first_xvfb=$XVFB_PID
start_xvfb
doomed=$XVFB_PID
XVFB_PID=$first_xvfb
run_in_window '1993-12-24 12:00:00' 1
window_id >/dev/null
sleep 1
kill "$doomed"
expect_exit 1 10

# A terminal mode named in RADARSCOPE_DISPLAY wins over the window.
start_run "DISPLAY=:$DISPLAY_NUM" RADARSCOPE_DISPLAY=symbols SDL_AUDIODRIVER=dummy
wait_for "Enter authorization code now"
keys 1 Enter
shown=no
for _ in $(seq 100); do
  tmux -L "$SOCKET" capture-pane -e -p | grep -q '85;85;255' && { shown=yes; break; }
  sleep 0.1
done
[ "$shown" = yes ] || fail "RADARSCOPE_DISPLAY=symbols: no picture in the terminal"
xdotool search --name '^radarscope$' >/dev/null 2>&1 && fail "RADARSCOPE_DISPLAY=symbols: a window opened"
keys q
expect_exit 0
echo "window end-to-end: ok"
