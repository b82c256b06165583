#!/usr/bin/env bash
# A terminal that goes away without its SIGHUP reaching the program (the shell that
# leads its session traps it, as `bash -c 'trap ... HUP; radarscope'` does) ends the
# run within a few seconds, as a console that cannot be written or a lost display
# ends it: 101 in the prelude (at the prompt, in a minute-long pause, at the dots), 1
# on the radar screen in the terminal, saying that the display was lost. A window on
# the radar screen is the display then, not the terminal: it goes on. A terminal that
# only refuses the program's reads (it runs in the background, with SIGTTIN ignored)
# is not gone: its input has ended, as before.
source "$(dirname "$0")/lib.sh"
command -v python3 >/dev/null || { echo "python3 missing"; exit 77; }

# hang_up CODE MARK [READY]: the program on a pseudo-terminal of 100 × 40, in a session
# whose leader ignores SIGHUP and waits for it. CODE (or "-" for nothing) is typed at
# the prompt; once MARK has been written (and the command READY, if given, succeeds),
# the terminal's other side is closed. Prints "exit N" when the program then ends
# within 5 s, else "running, then N" with N its end after a SIGTERM. Its standard error
# goes to $WORK/stderr. With MARK "background" the program runs in a process group of
# its own, not the terminal's, with SIGTTIN and SIGTTOU ignored, and the terminal stays.
hang_up() {
  python3 - "$BIN" "$1" "$2" "${3:-}" 2>"$WORK/stderr" <<'PY'
import fcntl, os, pty, select, signal, struct, subprocess, sys, termios, time
binary, code, mark, ready = sys.argv[1], sys.argv[2], sys.argv[3].encode(), sys.argv[4]
background = mark == b'background'
master, slave = pty.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 40, 100, 0, 0))
env = dict(os.environ, TERM='xterm-256color', SDL_AUDIODRIVER='dummy')
report_r, report_w = os.pipe()
if os.fork() == 0:
    # The session's leader: the hang-up's SIGHUP comes to it alone, and it stays until
    # the program has ended (its own end would send the program a SIGHUP).
    os.close(master)
    os.close(report_r)
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    child = os.fork()
    if child == 0:
        signal.signal(signal.SIGHUP, signal.SIG_DFL)
        if background:
            os.setpgid(0, 0)
            signal.signal(signal.SIGTTIN, signal.SIG_IGN)
            signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        os.dup2(slave, 0)
        os.dup2(slave, 1)
        os.execve(binary, [binary, '--mute'], env)
    os.write(report_w, b'%d\n' % child)
    _, status = os.waitpid(child, 0)
    os.write(report_w, b'%d\n' % os.waitstatus_to_exitcode(status))
    os._exit(0)
os.close(slave)
os.close(report_w)
report = os.fdopen(report_r)
pid = int(report.readline())
seen = b''
# Reads what the program writes, for SECONDS or until WANT has come.
def read_until(want, seconds):
    global seen
    end = time.monotonic() + seconds
    while (want is None or want not in seen) and time.monotonic() < end:
        if select.select([master], [], [], 0.05)[0]:
            try:
                seen += os.read(master, 65536)
            except OSError:  # every program on the terminal has ended
                break
    return want is not None and want in seen
def give_up(why):
    print(why)
    os.kill(pid, signal.SIGKILL)
    sys.exit(0)
if not read_until(b'authorization code', 20): give_up('no prompt')
if code != '-': os.write(master, code.encode() + b'\r')
if not background and not read_until(mark, 20): give_up('no %r' % mark)
if ready:
    for _ in range(100):
        if subprocess.run(ready, shell=True, capture_output=True).returncode == 0: break
        read_until(None, 0.1)
    else:
        give_up('not ready: ' + ready)
read_until(None, 0.3)
if not background: os.close(master)
if select.select([report], [], [], 5)[0]:
    print('exit', report.readline().strip())
else:
    os.kill(pid, signal.SIGTERM)
    print('running, then', report.readline().strip())
PY
}

# ends CASE WANT CODE MARK [READY]
ends() {
  local got
  got=$(hang_up "${@:3}")
  [ "$got" = "$2" ] || fail "$1: $got after the hang-up, expected $2"
  echo "  $1: $got"
}

# In the prelude the console's output is gone: runtime error 101's exit code.
(
  unset DISPLAY WAYLAND_DISPLAY
  ends "at the prompt" "exit 101" - "authorization code"
  ends "in a minute-long pause (code -1)" "exit 101" -1 "Dialing"
  ends "at the dots" "exit 101" 1 "Waiting for connect"
  # On the radar screen in the terminal it is the display that is lost.
  ends "on the radar screen in the terminal" "exit 1" 1 $'\x1b[?25l'
  grep -qF "radarscope: the display was lost" "$WORK/stderr" ||
    fail "on the radar screen: the display's loss not said: $(cat "$WORK/stderr")"
  # Reads refused in the background: the input that ends at the prompt.
  ends "in the background, reads refused" "exit 106" 1 background
)

# With a window the terminal is not the display: the window goes on until SIGTERM.
start_xvfb
(
  export DISPLAY=":$DISPLAY_NUM"
  unset WAYLAND_DISPLAY
  ends "with a window" "running, then 143" 1 "Connected at" "xdotool search --name '^radarscope$'"
)

echo "terminal gone end-to-end: ok"
