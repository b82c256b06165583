#!/usr/bin/env bash
# Sound-server configuration that never ends: PULSE_CLIENTCONFIG naming /dev/zero or
# /dev/urandom, and a client.conf.d entry linked to /dev/zero. The prompt comes at once
# and the program stays small (the check for a configured server read such files
# without end: 2.9 GB in 6 s).
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/config/pulse/client.conf.d"
echo "# nothing here" >"$WORK/config/pulse/client.conf"
ln -s /dev/zero "$WORK/config/pulse/client.conf.d/zero.conf"

for how in PULSE_CLIENTCONFIG=/dev/zero PULSE_CLIENTCONFIG=/dev/urandom "XDG_CONFIG_HOME=$WORK/config"; do
  start_run "$how" TERM=dumb
  wait_for "Enter authorization code now" 5
  pid=$(pid_of_run)
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  echo "$how: the prompt came, at most $((peak / 1024)) MB"
  [ "$peak" -lt $((64 * 1024)) ] || fail "$how: $((peak / 1024)) MB"
  keys x Enter
  expect_exit 106
done
echo "endless configuration end-to-end: ok"
