#!/usr/bin/env bash
# Every way out of the program leaves the terminal as it was: signals during the
# prelude's pauses (even a minute-long one), a crash, Ctrl+Z and continuing, and
# output that cannot be written.
source "$(dirname "$0")/lib.sh"

# Signals that end the program: 128 + the signal's number, even inside a pause of
# more than a minute (code -1), where Ctrl-Break would have to wait.
for case in TERM:143 HUP:129 QUIT:131; do
  sig=${case%%:*} want=${case##*:}
  start_run
  wait_for "Enter authorization code now"
  keys -- -1 Enter
  wait_for "Dialing" 5
  kill -s "$sig" "$(pid_of_run)"
  expect_exit "$want" 5
done

# Ctrl+\ from the keyboard during the long pause.
start_run
wait_for "Enter authorization code now"
keys -- -1 Enter
wait_for "Dialing" 5
keys 'C-\'
expect_exit 131 5

# A crash signal.
start_run
wait_for "Enter authorization code now"
keys -- -1 Enter
wait_for "Dialing" 5
kill -s SEGV "$(pid_of_run)"
expect_exit 139 5

# Ctrl+Z in a shell with job control (dash, which leaves the terminal's modes alone):
# stopped with the modes as they were before the run, continued in raw mode again.
start_run -- dash -i
sleep 0.3
tty=$(tmux -L "$SOCKET" display -p '#{pane_tty}')
cooked=$(stty -g -F "$tty")
keys "$BIN" Enter
wait_for "Enter authorization code now"
pid=$(pid_of_run)
raw=$(stty -g -F "$tty")
[ "$raw" != "$cooked" ] || fail "not in raw mode at the prompt"
keys C-z
for i in $(seq 50); do [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] && break; sleep 0.1; done
[ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] || fail "not stopped by Ctrl+Z"
[ "$(stty -g -F "$tty")" = "$cooked" ] || fail "modes not restored while stopped"
keys fg Enter
sleep 0.5
[ "$(stty -g -F "$tty")" = "$raw" ] || fail "not back in raw mode after fg"
keys 7 Enter
wait_for "Dialing" 5
kill -s TERM "$pid"
sleep 0.5
[ "$(stty -g -F "$tty")" = "$cooked" ] || fail "modes not restored after the end"

# Output that cannot be written: closed, or a pipe closed early. No hang, no spin.
code=0; echo 1 | timeout 20 env -u DISPLAY "$BIN" >&- 2>/dev/null || code=$?
[ "$code" = 101 ] || fail "stdout closed: exit $code"
code=0; echo 1 | timeout 20 env -u DISPLAY "$BIN" 2>/dev/null | head -c 5 >/dev/null || code=$?
[ "${PIPESTATUS[1]:-0}" != 124 ] || fail "hung on a closed pipe"
out="$WORK/out.txt"
code=0; echo 0 | timeout 20 env -u DISPLAY "$BIN" >"$out" 2>&1 || code=$?
[ "$code" = 1 ] || fail "stdout to a file: exit $code"
grep -q "BGI Error" "$out" || fail "file output: $(cat "$out")"
echo "exits end-to-end: ok"
