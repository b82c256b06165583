#!/usr/bin/env bash
# The prelude in a real terminal: prompt, typing with Backspace, the dial-up, and the
# ways it ends, each leaving the terminal's modes as they were.
source "$(dirname "$0")/lib.sh"

# A good entry; with no display and a terminal that cannot show pictures the radar
# screen cannot start.
start_run TERM=dumb
wait_for "Enter authorization code now"
[ "$(row 1)" = "        Enter authorization code now" ] || fail "prompt row: '$(row 1)'"
keys 1 7 BSpace
sleep 0.3
[ "$(row 2)" = "1" ] || fail "after Backspace row 2 is '$(row 2)'"
keys Enter
wait_for "Dialing NORAD Remote Radar Service" 5
wait_for "Waiting for connect" 5
wait_for "Connected at 9600 baud   .........." 5
wait_for "BGI Error: Graphics not initialized (use InitGraph)" 5
expect_exit 1
[ "$(row 10)" = "         Connected at 9600 baud   .........." ] || fail "row 10: '$(row 10)'"
[ "$(row 12)" = "BGI Error: Graphics not initialized (use InitGraph)" ] || fail "row 12: '$(row 12)'"

# A code and Enter typed before the program starts (the terminal, still in its usual
# modes, turned that Enter into a line feed): taken as typed, the dial-up follows.
start_run TERM=dumb -- bash -c "sleep 1; exec $(printf '%q' "$BIN")"
keys 1 Enter
wait_for "Dialing NORAD Remote Radar Service" 5
wait_for "BGI Error" 10
expect_exit 1

# A bad entry.
start_run
wait_for "Enter authorization code now"
keys 3abc Enter
expect_exit 106
row 3 | grep -qE '^Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\.$' || fail "report: '$(row 3)'"
screen_text | grep -q Dialing && fail "dialled after a bad entry"

# Ctrl+C while typing at the prompt.
start_run
wait_for "Enter authorization code now"
keys 12
sleep 0.2
keys C-c
expect_exit 255
[ "$(row 2)" = "12^C" ] || fail "row 2: '$(row 2)'"

# The entry from a pipe is shown as if typed; end of input before a number is a bad entry.
out=$(echo 0 | env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" 2>&1) && code=0 || code=$?
[ "$code" = 1 ] || fail "piped entry: exit $code"
grep -q "Connected at 9600 baud" <<<"$out" || fail "piped run: $out"
code=0; env -u DISPLAY "$BIN" </dev/null >/dev/null 2>&1 || code=$?
[ "$code" = 106 ] || fail "empty input: exit $code"
echo "prelude end-to-end: ok"
