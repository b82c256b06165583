#!/usr/bin/env bash
# Every signal whose default is to end the process ends the program the one way: the
# terminal's modes restored, the cursor shown, exit 128 + the signal's number. At the
# prompt, during a pause and on the radar screen; sent by kill, and raised by the
# limits the shell sets (CPU time, file size). And a signal that comes just as the
# program goes to sleep is not lost.
source "$(dirname "$0")/lib.sh"

number_of() { kill -l "$1"; }

# ends_with SIGNAL: kill the run's program with SIGNAL; it ends with 128 + N, the
# terminal as it was and the cursor shown.
ends_with() {
  local sig=$1
  kill -s "$sig" "$(pid_of_run)"
  expect_exit $((128 + $(number_of "$sig"))) 5
  [ "$(cursor_shown)" = 1 ] || fail "SIG$sig: cursor left hidden"
}

# At the prompt: every one of them.
for sig in HUP QUIT TERM USR1 USR2 ALRM VTALRM PROF XCPU XFSZ IO PWR STKFLT SYS TRAP BUS SEGV FPE \
  ILL ABRT RTMIN RTMIN+5 RTMAX; do
  start_run SDL_AUDIODRIVER=dummy
  wait_for "Enter authorization code now"
  ends_with "$sig"
done

# During a pause of more than a minute (pace -1).
for sig in USR1 ALRM PROF TRAP RTMIN+3; do
  start_run SDL_AUDIODRIVER=dummy
  wait_for "Enter authorization code now"
  keys -- -1 Enter
  wait_for "Dialing" 5
  ends_with "$sig"
done

# On the radar screen in the terminal, where the cursor is hidden while it shows.
for sig in USR2 VTALRM SYS BUS RTMAX; do
  start_run SDL_AUDIODRIVER=dummy
  wait_for "Enter authorization code now"
  keys 0 Enter
  for _ in $(seq 100); do [ "$(cursor_shown)" = 0 ] && break; sleep 0.1; done
  [ "$(cursor_shown)" = 0 ] || fail "the radar screen did not come"
  ends_with "$sig"
done

# The CPU time limit: SIGXCPU once the radar screen at pace 0 has used a second.
start_run SDL_AUDIODRIVER=dummy -- bash -c 'ulimit -S -t 1 && exec "$0"' "$BIN"
wait_for "Enter authorization code now"
keys 0 Enter
expect_exit $((128 + $(number_of XCPU))) 20
[ "$(cursor_shown)" = 1 ] || fail "SIGXCPU: cursor left hidden"

# The file size limit: the first write to the file raises SIGXFSZ (and fails).
start_run SDL_AUDIODRIVER=dummy -- bash -c 'ulimit -f 0 && exec "$0" >"$1"' "$BIN" "$WORK/limited.txt"
expect_exit $((128 + $(number_of XFSZ))) 10

# A signal that comes between the program's look at its flags and its sleep is not
# lost: strace sends SIGTERM as the program enters the wait it sleeps in (its second
# ppoll; the first lets in what came before it looks), at the prompt with no key typed
# and in the minute-long pause that follows "-1". Each time the program ends at once
# with 143 (a lost one would sleep until a key, or for the minute).
if strace -o /dev/null true 2>/dev/null; then
  for input in "" "-1"; do
    code=0
    { [ -n "$input" ] && echo "$input"; exec sleep 30; } |
      timeout 10 env -u DISPLAY SDL_AUDIODRIVER=dummy \
        strace -o /dev/null -e trace=ppoll -e inject=ppoll:signal=TERM:when=2 "$BIN" >/dev/null 2>&1 ||
      code=$?
    [ "$code" = 143 ] || fail "SIGTERM just before a sleep (input '$input'): exit $code"
  done
else
  echo "strace cannot trace here: the lost-signal case skipped"
fi

echo "signals end-to-end: ok"
