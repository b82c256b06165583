#!/usr/bin/env bash
# A terminal that stops reading (a stalled ssh client, a suspended terminal window):
# the radar screen at pace 0 fills what the terminal would take and waits for it, and
# an ending signal still ends the program within 100 ms, with what it owes the
# terminal (its modes, the cursor) put right. The terminal here is tmux, stopped, and
# made larger meanwhile: the picture drawn afresh for the new size is more than the
# terminal's buffers hold.
source "$(dirname "$0")/lib.sh"

# gone PID: the process has ended (a zombie counts: its parent reaps it in its time).
gone() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

# stalled_end SIGNAL: TOOK is the milliseconds from SIGNAL to the program's end, in a
# terminal that stopped reading a second before; then the terminal reads again, and
# the exit code and the modes are checked.
stalled_end() {
  local sig=$1 pid server tty start i
  start_run SDL_AUDIODRIVER=dummy
  wait_for "Enter authorization code now"
  keys 0 Enter
  for _ in $(seq 100); do [ "$(cursor_shown)" = 0 ] && break; sleep 0.1; done
  pid=$(pid_of_run)
  server=$(tmux -L "$SOCKET" display -p '#{pid}')
  tty=$(tmux -L "$SOCKET" display -p '#{pane_tty}')
  kill -STOP "$server"
  stty -F "$tty" cols 320 rows 121
  sleep 1
  start=$(now_ms)
  kill -s "$sig" "$pid"
  for ((i = 0; i < 500; i++)); do gone "$pid" && break; sleep 0.005; done
  TOOK=$(($(now_ms) - start))
  kill -CONT "$server"
  gone "$pid" || fail "SIG$sig: still running 2.5 s after it, the terminal not reading"
  expect_exit $((128 + $(kill -l "$sig"))) 5
  [ "$(cursor_shown)" = 1 ] || fail "SIG$sig: cursor left hidden"
}

for sig in TERM QUIT; do
  within 100 "SIG$sig with the terminal not reading, to the end" stalled_end "$sig"
done

# The keys, with the terminal not reading: the program on a pseudo-terminal of 320 ×
# 121 whose other side is read until the radar screen shows at pace 0, then not for
# a second (every buffer on the way full), then gets KEY. Prints the milliseconds from
# the key to the program's end and its exit code; the side that was not read is
# read again meanwhile only once the program has ended.
unread_key() {
  python3 - "$BIN" "$1" <<'PY'
import fcntl, os, pty, select, struct, sys, termios, time
binary, key = sys.argv[1], sys.argv[2].encode().decode('unicode_escape').encode()
master, slave = pty.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 121, 320, 0, 0))
env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
env.update(TERM='xterm-256color', SDL_AUDIODRIVER='dummy', RADARSCOPE_DISPLAY='symbols')
pid = os.fork()
if pid == 0:
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    for fd in (0, 1, 2):
        os.dup2(slave, fd)
    os.execve(binary, [binary], env)
os.close(slave)
seen = b''
def read_for(seconds, until=None):
    global seen
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if select.select([master], [], [], 0.05)[0]:
            try:
                seen = (seen + os.read(master, 65536))[-200000:]
            except OSError:
                return
        if until is not None and until in seen:
            return
read_for(20, b'authorization code')
os.write(master, b'0\r')
read_for(20, b'\x1b[?25l')
read_for(1)
time.sleep(1)
start = time.monotonic()
os.write(master, key)
code = None
while time.monotonic() - start < 10:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        code = os.waitstatus_to_exitcode(status)
        break
    time.sleep(0.005)
took = int((time.monotonic() - start) * 1000)
if code is None:
    read_for(2)
    os.kill(pid, 9)
print(took, code)
PY
}

# unread_end KEY CODE: KEY ends the run with CODE; TOOK is how long it took.
unread_end() {
  local result
  result=$(unread_key "$1")
  echo "  $result"
  [ "${result#* }" = "$2" ] || fail "$1 with the terminal not reading: exit ${result#* }, expected $2"
  TOOK=${result% *}
}

within 1000 "q with the terminal not reading, to the end" unread_end q 0
within 1000 "Ctrl-C with the terminal not reading, to the end" unread_end '\x03' 255

echo "stalled terminal end-to-end: ok"
