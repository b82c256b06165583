#!/usr/bin/env bash
# The program runs no other program and writes no file, nor does any library it loads:
# in a window with no D-Bus session (where libdbus would start one through a
# dbus-launch found on PATH: here a trap), and in the terminal and the window with no
# sound server (where libpulse made ~/.config/pulse and a pulse-XXXX folder), each with
# a fresh HOME, TMPDIR and XDG_RUNTIME_DIR (or none), all left empty. Under strace
# (where it can trace) no process is started and nothing is created anywhere.
source "$(dirname "$0")/lib.sh"

TRAP="$WORK/trap"
mkdir -p "$TRAP"
cat >"$TRAP/dbus-launch" <<EOF
#!/bin/sh
echo "\$0 \$*" >>"$WORK/trap-ran"
exit 1
EOF
chmod +x "$TRAP/dbus-launch"

TRACE=()
if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
  TRACE=(strace -f -o "$WORK/trace" -e trace=execve,%file,%desc -e status=successful)
else
  echo "strace cannot trace here: the places checked are the fresh folders"
fi

# fresh_places: empty HOME, TMPDIR and XDG_RUNTIME_DIR for a run.
fresh_places() {
  rm -rf "$WORK/home" "$WORK/tmp" "$WORK/runtime" "$WORK/trace" "$WORK/trap-ran"
  mkdir -p "$WORK/home" "$WORK/tmp" "$WORK/runtime"
  chmod 700 "$WORK/runtime"
}

# untouched WHAT: the fresh folders are still empty; nothing ran; under strace, the
# program's one execve is its own start, and no file, folder or link was made.
untouched() {
  local what=$1 made
  [ ! -e "$WORK/trap-ran" ] || fail "$what: ran $(cat "$WORK/trap-ran")"
  made=$(find "$WORK/home" "$WORK/tmp" "$WORK/runtime" -mindepth 1)
  [ -z "$made" ] || fail "$what: made $made"
  [ ${#TRACE[@]} -gt 0 ] || return 0
  [ -s "$WORK/trace" ] || fail "$what: no trace"
  local execs
  execs=$(grep -c "execve(" "$WORK/trace" || true)
  [ "$execs" = 1 ] || fail "$what: started other programs: $(grep "execve(" "$WORK/trace")"
  made=$(grep -E 'O_CREAT| (mkdir|mkdirat|symlink|symlinkat|link|linkat|rename|renameat2?|mknod|mknodat)\(' \
    "$WORK/trace" || true)
  [ -z "$made" ] || fail "$what: created files: $made"
}

# The terminal, with no XDG_RUNTIME_DIR and with an empty one.
for runtime in none fresh; do
  fresh_places
  places=(HOME="$WORK/home" TMPDIR="$WORK/tmp")
  unset_runtime=(-u XDG_RUNTIME_DIR)
  if [ "$runtime" = fresh ]; then places+=(XDG_RUNTIME_DIR="$WORK/runtime"); unset_runtime=(); fi
  start_run -- env "${unset_runtime[@]}" -u DBUS_SESSION_BUS_ADDRESS -u PULSE_SERVER "${places[@]}" \
    PATH="$TRAP:$PATH" "${TRACE[@]}" "$BIN"
  wait_for "Enter authorization code now"
  keys 0 Enter
  for _ in $(seq 100); do [ "$(cursor_shown)" = 0 ] && break; sleep 0.1; done
  sleep 1
  keys q
  expect_exit 0 10
  untouched "terminal, XDG_RUNTIME_DIR $runtime"
done

# The window under Xvfb, with no D-Bus session: the radar screen, then "q".
if command -v Xvfb >/dev/null; then
  start_xvfb
  fresh_places
  code=0
  { echo 0; sleep 3; printf q; sleep 5; } |
    timeout 30 env -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS -u PULSE_SERVER -u WAYLAND_DISPLAY \
      DISPLAY=":$DISPLAY_NUM" HOME="$WORK/home" TMPDIR="$WORK/tmp" PATH="$TRAP:$PATH" \
      "${TRACE[@]}" "$BIN" >/dev/null 2>&1 || code=$?
  [ "$code" = 0 ] || fail "window: exit $code"
  untouched "window without a D-Bus session"
fi

echo "no side effects end-to-end: ok"
