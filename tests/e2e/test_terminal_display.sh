#!/usr/bin/env bash
# The terminal itself as the display when there is no graphical one. In tmux (which
# has no pixel graphics) the radar screen comes in Unicode block symbols in true
# colour: the scope ring and the date box in their exact colours in the cells where
# they are, the prelude's text gone, no reply of the terminal's on the screen, the
# pane's title untouched by our queries, and after "q" the picture left in place with
# the cursor below it. GNU screen takes none of them as its status line. In xterm as a VT340
# (which answers the device attributes with 4, sixels) under Xvfb the screenshot is the
# simulated machine's framebuffer, pixel for pixel, at the window's top-left.
source "$(dirname "$0")/lib.sh"
FRAME_TOOL=$(realpath "$2")
command -v perl >/dev/null || { echo "perl missing"; exit 77; }
# Run under a name of its own: other tests find their runs by the binary's path.
RUN="$WORK/radarscope-terminal"
ln -s "$BIN" "$RUN"

# cell_colors ROW COLUMN (1-based): the colours the cell shows: "FG BG" as r;g;b
# ("-" for the terminal's default); a space shows no foreground and a full block no
# background ("none").
cell_colors() {
  screen_cells '
    my ($row, $column) = @ARGV;
    my $r = $rows[$row - 1];
    if (!$r || $column > @{$r->[0]}) { print "- -\n"; exit; }
    my ($c, $colors) = ($r->[0][$column - 1], $r->[1][$column - 1]);
    my ($fg, $bg) = split / /, $colors;
    $fg = "none" if $c eq " ";
    $bg = "none" if $c eq "\x{2588}";
    print "$fg $bg\n";' "$1" "$2"
}

# shows ROW COLUMN R;G;B WHAT: the cell shows that colour, as foreground or background.
shows() {
  local colors
  colors=$(cell_colors "$1" "$2")
  case " $colors " in
    *" $3 "*) ;;
    *) fail "$4 (row $1, column $2) is '$colors', not $3" ;;
  esac
}

# --- Symbols in tmux: 80 × 25, so the picture is 64 × 24 cells of 10 × 20 pixels ---
start_run SDL_AUDIODRIVER=dummy -- "$RUN"
wait_for "Enter authorization code now"
title=$(tmux -L "$SOCKET" display -p '#{pane_title}')
keys 1 Enter
wait_for "Connected at 9600 baud" 10
for _ in $(seq 100); do
  tmux -L "$SOCKET" capture-pane -e -p | grep -q '85;85;255' && break
  sleep 0.1
done
sleep 1
screen_text | grep -q "Connected at" && fail "the prelude's text is still on the screen"
screen_text | grep -qE '\[\?|_G|[0-9];[0-9]+c' && fail "a terminal reply leaked onto the screen"
# The ring, radius 180 about (300, 240): the cell of the pixel at 0°, 45°, ..., 315°.
for point in "480 240" "427 113" "300 60" "173 113" "120 240" "173 367" "300 420" "427 367"; do
  set -- $point
  shows $(($2 / 20 + 1)) $(($1 / 10 + 1)) "85;85;255" "the ring at ($1, $2)"
done
# The date box, corners (440, 360) and (550, 420), and the middle of its top edge.
for point in "440 360" "550 360" "440 420" "550 420" "495 360"; do
  set -- $point
  shows $(($2 / 20 + 1)) $(($1 / 10 + 1)) "255;85;85" "the date box at ($1, $2)"
done
# Black where nothing is drawn, exactly.
[ "$(cell_colors 9 3)" = "none 0;0;0" ] || fail "empty cell (row 9, column 3) is '$(cell_colors 9 3)'"
[ -z "$(row 25 | tr -d ' ')" ] || fail "the console's row is not empty: '$(row 25)'"
keys q
expect_exit 0
# The last picture stays; the cursor comes back below it, on the console's row.
tmux -L "$SOCKET" capture-pane -e -p | grep -q '85;85;255' || fail "the picture is gone after the end"
[ "$(tmux -L "$SOCKET" display -p '#{cursor_y} #{cursor_flag}')" = "24 1" ] ||
  fail "cursor after the end: $(tmux -L "$SOCKET" display -p '#{cursor_y} #{cursor_flag}'), not row 25, shown"
[ "$(tmux -L "$SOCKET" display -p '#{pane_title}')" = "$title" ] ||
  fail "the pane's title became '$(tmux -L "$SOCKET" display -p '#{pane_title}')', was '$title'"
tmux -L "$SOCKET" kill-server

# --- Symbols in GNU screen (in tmux), its status line showing what it was sent as one ---
if command -v screen >/dev/null; then
  mkdir -m 700 "$WORK/screen"
  printf '%s\n' 'startup_message off' 'hardstatus alwayslastline "[%h]"' > "$WORK/screenrc"
  # Without TMUX: the program must see screen's own marks.
  start_run -- env -u TMUX SCREENDIR="$WORK/screen" screen -c "$WORK/screenrc" env SDL_AUDIODRIVER=dummy "$RUN"
  wait_for "Enter authorization code now"
  keys 0 Enter
  for _ in $(seq 100); do
    tmux -L "$SOCKET" capture-pane -e -p | grep -q '85;85;255' && break
    sleep 0.1
  done
  status=$(row 25)
  [ "$status" = "[]" ] || fail "screen's status line became '$status'"
  keys q
  for _ in $(seq 50); do screen_text | grep -q 'screen is terminating' && break; sleep 0.1; done
  tmux -L "$SOCKET" kill-server
fi

# --- Sixels in xterm as a VT340 under Xvfb ---
command -v xterm >/dev/null || { echo "xterm missing: sixels not checked"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 77; }
command -v faketime >/dev/null || { echo "faketime missing"; exit 77; }
command -v import >/dev/null || { echo "ImageMagick missing"; exit 77; }
start_xvfb
n=$DISPLAY_NUM
export DISPLAY=":$n"
rm -f "$WORK/before" "$WORK/after" "$WORK/code"
{
  echo "cd '$WORK'"
  echo "stty -g > '$WORK/before'"
  # libfaketime preloaded, not its wrapper: the wrapper's semaphore, named by its pid,
  # can clash with one a killed run left behind.
  printf 'env -u WAYLAND_DISPLAY -u DISPLAY SDL_AUDIODRIVER=dummy FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD=%q FAKETIME=%q %q\n' \
    /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 '2026-12-24 18:00:00' "$RUN"
  echo "echo \$? > '$WORK/code'"
  echo "stty -g > '$WORK/after'"
  echo "exec sleep 600"
} > "$WORK/xterm.sh"
# No border inside the window: the text area, and so the picture, starts at its corner.
xterm -ti vt340 -b 0 -geometry 120x45 -fn fixed -e bash "$WORK/xterm.sh" >"$WORK/xterm.log" 2>&1 &
XTERM_PID=$!
trap 'kill $XTERM_PID 2>/dev/null || true; cleanup' EXIT
id=$(find_window --pid "$XTERM_PID") ||
  fail "no xterm window on :$n (xterm $(kill -0 "$XTERM_PID" 2>/dev/null && echo running || echo gone): $(head -c 500 "$WORK/xterm.log"); Xvfb $(kill -0 "$XVFB_PID" 2>/dev/null && echo running || echo gone): $(head -c 300 "$WORK/xvfb.log"))"
sleep 1
xdotool windowfocus "$id"
xdotool type --delay 30 0
xdotool key Return
"$FRAME_TOOL" render 2026-12-24 18:00:00 0 "$WORK/frame.ppm"
# Sixel colours are percentages: 55 and AA come back as 54 and AB. Every colour on the
# screen must be one of the 16 within that, and then taken as that palette colour.
palette=(000000 0000AA 00AA00 00AAAA AA0000 AA00AA AA5500 AAAAAA 555555 5555FF 55FF55 55FFFF FF5555 FF55FF FFFF55 FFFFFF)
convert -size 1x1 $(printf "xc:#%s " "${palette[@]}") +append "$WORK/palette.png"
# The dial-up at code 0 is quick and the track runs its course in a few seconds; a
# busy machine may take longer, so look again until the picture matches.
matched=
for _ in $(seq 40); do
  sleep 1
  import -window "$id" "$WORK/xterm.png"
  convert "$WORK/xterm.png" -crop 640x480+0+0 +repage "$WORK/picture.png"
  convert "$WORK/picture.png" +dither -remap "$WORK/palette.png" "$WORK/picture.ppm"
  if "$FRAME_TOOL" compare "$WORK/picture.ppm" "$WORK/frame.ppm" >/dev/null 2>&1; then matched=1; break; fi
done
convert "$WORK/picture.png" -format %c histogram:info:- | PALETTE="${palette[*]}" perl -ne '
  BEGIN { @p = map { [map { hex } /(..)(..)(..)/] } split / /, $ENV{PALETTE} }
  next unless /\(\s*(\d+),\s*(\d+),\s*(\d+)/;
  my @c = ($1, $2, $3);
  my $near = grep { my $q = $_; !grep { abs($c[$_] - $q->[$_]) > 2 } 0..2 } @p;
  if (!$near) { print "not a palette colour: @c\n"; $bad = 1 }
  END { exit $bad }' || { mkdir -p /tmp/radarscope-e2e && cp "$WORK/xterm.png" /tmp/radarscope-e2e/xterm.png;
                          fail "colours off the palette (screenshot in /tmp/radarscope-e2e/xterm.png)"; }
[ -n "$matched" ] || {
  "$FRAME_TOOL" compare "$WORK/picture.ppm" "$WORK/frame.ppm" || true
  mkdir -p /tmp/radarscope-e2e && cp "$WORK/xterm.png" /tmp/radarscope-e2e/xterm.png
  fail "the xterm's top-left differs from the framebuffer (screenshot in /tmp/radarscope-e2e/xterm.png)"
}
xdotool key q
expect_exit 0
echo "terminal display end-to-end: ok"
