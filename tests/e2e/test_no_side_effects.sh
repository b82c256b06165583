#!/usr/bin/env bash
# The program runs no other program, nor does any library it loads: in a window with
# no D-Bus session, where libdbus would start one through a dbus-launch found on PATH
# (here a trap). Under strace (where it can trace) no process is started at all.
source "$(dirname "$0")/lib.sh"
command -v Xvfb >/dev/null || { echo "Xvfb missing"; exit 77; }

TRAP="$WORK/trap"
mkdir -p "$TRAP"
cat >"$TRAP/dbus-launch" <<EOT
#!/bin/sh
echo "\$0 \$*" >>"$WORK/trap-ran"
exit 1
EOT
chmod +x "$TRAP/dbus-launch"

TRACE=()
if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
  TRACE=(strace -f -o "$WORK/trace" -e trace=execve)
fi

start_xvfb
code=0
{ echo 0; sleep 3; printf q; sleep 5; } |
  timeout 30 env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY DISPLAY=":$DISPLAY_NUM" PATH="$TRAP:$PATH" \
    "${TRACE[@]}" "$BIN" >/dev/null 2>&1 || code=$?
[ "$code" = 0 ] || fail "window: exit $code"
[ ! -e "$WORK/trap-ran" ] || fail "ran $(cat "$WORK/trap-ran")"
if [ ${#TRACE[@]} -gt 0 ]; then
  execs=$(grep -c "execve(" "$WORK/trace" || true)
  [ "$execs" = 1 ] || fail "started other programs: $(grep "execve(" "$WORK/trace")"
fi

echo "no side effects end-to-end: ok"
