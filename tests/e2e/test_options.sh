#!/usr/bin/env bash
# The command line in a real terminal: a bad option says so and leaves the terminal as
# it was; --at starts the scope's clock at Christmas Eve, so the first alert comes when
# it should; --mute plays nothing where the sound card would, and the prelude takes as
# long as with sound; --hold keeps the terminal after an error (a bad option too) until
# Enter; --record writes a clip, and an ending signal leaves nothing of it.
source "$(dirname "$0")/lib.sh"

# A bad option: its line on standard error, exit status 2, nothing started.
start_run -- "$BIN" --displya=window
expect_exit 2
screen_text | tr -d '\n' | grep -q "^radarscope: unknown option '--displya=window' (options: --help, .*)" ||
  fail "no message for the bad option"
screen_text | grep -q "authorization" && fail "the program started after a bad option"
start_run -- "$BIN" --at "2026-12-24 25:00"
expect_exit 2
screen_text | grep -q "^radarscope: bad time '2026-12-24 25:00' for --at" || fail "no message for the bad time"

# --at, in symbols: ten warm-up updates after 18:00:00, three more, then the first
# message; an update comes six times a turn of 0.72 s. From 17:59:55 at code 1, with
# the prompt answered at once, that is some 5 + 1.6 s after the start.
TERM_COLUMNS=100 TERM_ROWS=40 start_run -- "$BIN" --at "2026-12-24 17:59:55"
started=$(now_ms)
wait_for "Enter authorization code now"
keys 1 Enter
wait_for "Acquired unknown object" 20
took=$(($(now_ms) - started))
echo "first message after $took ms"
[ "$took" -ge 6000 ] || fail "the first message came $took ms after the start, before the clock reached it"
keys q
expect_exit 0

# Through SDL's disk driver: the tones' samples in a file, or with --mute no file at all.
# The prelude's length, from Enter to the error that follows it (no display here), is
# the same either way.
prelude_ms() {
  wait_for "Enter authorization code now"
  local from
  from=$(now_ms)
  keys 1 Enter
  wait_for "BGI Error" 10
  echo $(($(now_ms) - from))
}
start_run TERM=dumb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/sound.raw" SDL_DISKAUDIODELAY=10
sounding=$(prelude_ms)
expect_exit 1
[ -s "$WORK/sound.raw" ] && [ -n "$(tr -d '\0' < "$WORK/sound.raw" | head -c 1)" ] ||
  fail "the disk driver recorded no tone"
rm -f "$WORK/sound.raw"
start_run TERM=dumb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/sound.raw" SDL_DISKAUDIODELAY=10 -- "$BIN" --mute
muted=$(prelude_ms)
expect_exit 1
[ ! -e "$WORK/sound.raw" ] || [ -z "$(tr -d '\0' < "$WORK/sound.raw" | head -c 1)" ] ||
  fail "--mute played samples above silence"
echo "prelude: $sounding ms with sound, $muted ms muted"
difference=$((sounding - muted))
[ "${difference#-}" -le 400 ] || fail "the prelude took $sounding ms with sound, $muted ms muted"

# --hold: after a bad entry the report stays, with the prompt under it, until Enter.
start_run -- "$BIN" --hold
wait_for "Enter authorization code now"
keys x Enter
wait_for "Press Enter to close"
row 3 | grep -qE '^Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\.$' || fail "report: '$(row 3)'"
[ "$(row 4)" = "Press Enter to close" ] || fail "row 4: '$(row 4)'"
sleep 0.3
[ -e "$WORK/code" ] && fail "ended before Enter"
keys Enter
expect_exit 106
# The graphics error is one too; q is not.
start_run TERM=dumb -- "$BIN" --hold
wait_for "Enter authorization code now"
keys 1 Enter
wait_for "Press Enter to close" 10
keys Enter
expect_exit 1
TERM_COLUMNS=100 TERM_ROWS=40 start_run -- "$BIN" --hold
wait_for "Enter authorization code now"
keys 0 Enter
sleep 1
keys q
expect_exit 0
screen_text | grep -q "Press Enter to close" && fail "held after q"
# A fault of the command line, or of a variable under it, is an error too (a menu
# entry's terminal stays to show it).
for fault in "--bogus" "RADARSCOPE_DISPLAY=bogus"; do
  if [ "$fault" = --bogus ]; then start_run -- "$BIN" --hold --bogus; else start_run "$fault" -- "$BIN" --hold; fi
  wait_for "Press Enter to close"
  screen_text | grep -q "^radarscope: " || fail "$fault: no line saying why: $(screen_text)"
  sleep 0.3
  [ -e "$WORK/code" ] && fail "$fault: ended before Enter"
  keys Enter
  expect_exit 2
done
# --record: a clip that ImageMagick reads, 640 × 480, at most 16 colours a frame, its
# delays adding up to the 20 s asked for; a folder that is not there: exit 2, no file.
if command -v identify >/dev/null; then
  "$BIN" --record "$WORK/show.gif" --at "2026-12-24 17:59:58" --seconds 20 2>"$WORK/progress" || fail "--record"
  grep -q "recording, 20 of 20 s" "$WORK/progress" || fail "no progress line: $(cat "$WORK/progress")"
  [ "$(identify -format '%wx%h\n' "$WORK/show.gif[0]")" = 640x480 ] || fail "the clip's size"
  total=$(identify -format '%T\n' "$WORK/show.gif" | awk '{ s += $1 } END { print s }')
  [ "$total" = 2000 ] || fail "the clip's delays add up to $total hundredths"
  most=$(identify -format '%k\n' "$WORK/show.gif" | sort -n | tail -1)
  [ "$most" -le 16 ] || fail "a frame of $most colours"
  if "$BIN" --record "$WORK/none/show.gif" --seconds 2 2>"$WORK/error"; then fail "--record into no folder"; fi
  grep -q "^radarscope: cannot write $WORK/none/show.gif" "$WORK/error" || fail "no reason: $(cat "$WORK/error")"
  [ ! -e "$WORK/none" ] || fail "left something behind"
  # An ending signal while a clip is on its way takes its half-written file away, and
  # ends the program as it would have: a SIGTERM, a hang-up, and Ctrl+C in the terminal.
  for signal in TERM HUP; do
    "$BIN" --record "$WORK/long.gif" --at "2026-12-24 18:00" --seconds 600 2>/dev/null &
    pid=$!
    for _ in $(seq 50); do compgen -G "$WORK/long.gif.*" >/dev/null && break; sleep 0.1; done
    compgen -G "$WORK/long.gif.*" >/dev/null || fail "no clip on its way"
    kill -"$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal during --record: exit status $status"
    compgen -G "$WORK/long.gif*" >/dev/null && fail "SIG$signal left $(echo "$WORK"/long.gif*)"
  done
  start_run -- "$BIN" --record "$WORK/long.gif" --at "2026-12-24 18:00" --seconds 600
  wait_for "recording, "
  pid=$(pid_of_run)
  keys C-c
  for _ in $(seq 50); do [ -e "/proc/$pid" ] || break; sleep 0.1; done
  [ -e "/proc/$pid" ] && fail "Ctrl+C did not end --record"
  compgen -G "$WORK/long.gif*" >/dev/null && fail "Ctrl+C left $(echo "$WORK"/long.gif*)"
fi
echo "options end-to-end: ok"
