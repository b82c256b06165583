# Shared helpers for the end-to-end tests: the real binary in a tmux terminal of
# 80 × 25 (or TERM_COLUMNS × TERM_ROWS), with the exit code and the terminal's modes
# before and after the run.
# Sourced by the test_*.sh scripts; each gets the binary's path as $1.

set -euo pipefail

BIN=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux missing"; exit 77; }
WORK=$(mktemp -d)
SOCKET=
SOCKETS=()
RUNS=0
XVFB_PID=

cleanup() {
  local s
  for s in "${SOCKETS[@]}"; do tmux -L "$s" kill-server 2>/dev/null || true; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# To standard error, so that a failure inside $(...) is still reported.
fail() {
  {
    echo "FAIL: $*"
    echo "--- screen ---"
    screen_text || true
  } >&2
  exit 1
}

# start_run [ENV=VALUE ...] -- [command words]: runs the binary (or the command) in a
# fresh tmux session, recording the terminal's modes before and after and the exit code.
start_run() {
  local envs=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do envs+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  local cmd=("$@")
  [ ${#cmd[@]} -eq 0 ] && cmd=("$BIN")
  # Each run its own tmux server: a server being killed must not take the next along.
  [ -n "$SOCKET" ] && tmux -L "$SOCKET" kill-server 2>/dev/null || true
  RUNS=$((RUNS + 1))
  SOCKET="rs-$$-$RUNS"
  SOCKETS+=("$SOCKET")
  rm -f "$WORK/before" "$WORK/after" "$WORK/code"
  {
    echo "cd '$WORK'"
    echo "stty -g > '$WORK/before'"
    for e in "${envs[@]}"; do echo "export $(printf '%q' "$e")"; done
    printf '%q ' "${cmd[@]}"; echo
    echo "echo \$? > '$WORK/code'"
    echo "stty -g > '$WORK/after'"
    echo "exec sleep 600"
  } > "$WORK/script.sh"
  tmux -L "$SOCKET" -f /dev/null new-session -d -x "${TERM_COLUMNS:-80}" -y "${TERM_ROWS:-25}" "env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color bash --norc --noprofile '$WORK/script.sh'"
}

keys() { tmux -L "$SOCKET" send-keys "$@"; }
screen_text() { tmux -L "$SOCKET" capture-pane -p; }

# wait_for TEXT [SECONDS]: until the screen shows TEXT.
wait_for() {
  local text=$1 limit=${2:-20} i
  for ((i = 0; i < limit * 10; i++)); do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "did not see '$text' within ${limit}s"
}

# wait_exit [SECONDS]: until the program has ended; prints its exit code.
wait_exit() {
  local limit=${1:-20} i
  for ((i = 0; i < limit * 10; i++)); do
    if [ -s "$WORK/after" ]; then cat "$WORK/code"; return 0; fi
    sleep 0.1
  done
  fail "the program did not end within ${limit}s"
}

expect_exit() {
  local want=$1 got
  got=$(wait_exit "${2:-20}")
  [ "$got" = "$want" ] || fail "exit code $got, expected $want"
  cmp -s "$WORK/before" "$WORK/after" || fail "terminal modes not restored: $(cat "$WORK/before") vs $(cat "$WORK/after")"
}

# The program's process: the one running the binary below this run's tmux pane.
pid_of_run() {
  local i pane pids pid
  pane=$(tmux -L "$SOCKET" display -p '#{pane_pid}')
  for i in $(seq 50); do
    pids=$pane
    for _ in 1 2 3 4; do pids="$pids $(pgrep -d ' ' -P "${pids// /,}" || true)"; done
    for pid in $pids; do
      [ "$(readlink -f "/proc/$pid/exe" 2>/dev/null)" = "$BIN" ] && { echo "$pid"; return 0; }
    done
    sleep 0.1
  done
  fail "no process"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# within MS WHAT COMMAND...: runs COMMAND (which sets TOOK, in milliseconds) up to
# three times, until it takes MS at the most: a loaded machine is slow now and then.
# Fails when even the best of the three took longer.
within() {
  local limit=$1 what=$2 best= _
  shift 2
  for _ in 1 2 3; do
    "$@"
    if [ -z "$best" ] || [ "$TOOK" -lt "$best" ]; then best=$TOOK; fi
    [ "$best" -le "$limit" ] && break
  done
  echo "$what: $best ms"
  [ "$best" -le "$limit" ] || fail "$what took $best ms, more than $limit"
}

# cursor_shown: tmux's record of whether the pane's cursor is visible (1 or 0).
cursor_shown() { tmux -L "$SOCKET" display -p '#{cursor_flag}'; }

# row N: the text of screen row N (1-based).
row() { screen_text | sed -n "${1}p"; }

# find_window SEARCH-ARGS...: the first window `xdotool search SEARCH-ARGS...` finds
# within 10 s; false when none shows.
find_window() {
  local i id
  for i in $(seq 100); do
    id=$(xdotool search "$@" 2>/dev/null | head -n1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# screen_cells PERL [ARGS]: runs PERL with the screen in colour (capture-pane -e)
# read into @rows: for each row, [characters, colours], each colour "FG BG" as r;g;b
# ("-" for the terminal's default, "?" for a palette colour). Colours carry on from
# one line to the next.
screen_cells() {
  local code=$1
  shift
  tmux -L "$SOCKET" capture-pane -e -p | perl -CS -e '
    my ($fg, $bg) = ("-", "-"); our @rows;
    while (my $line = <STDIN>) {
      my (@chars, @colors);
      while ($line =~ /\G(?:\e\[([0-9;]*)m|(.))/gs) {
        if (defined $1) {
          my @p = split /;/, ($1 eq "" ? "0" : $1);
          while (@p) {
            my $k = shift @p;
            if ($k == 0) { ($fg, $bg) = ("-", "-"); }
            elsif ($k == 39) { $fg = "-"; } elsif ($k == 49) { $bg = "-"; }
            elsif (($k == 38 || $k == 48) && @p >= 4 && $p[0] == 2) {
              shift @p; my $rgb = join(";", splice(@p, 0, 3));
              if ($k == 38) { $fg = $rgb } else { $bg = $rgb }
            } elsif ($k == 38 || $k == 48) { @p = (); $fg = $bg = "?"; }
          }
        } elsif ($2 ne "\n") { push @chars, $2; push @colors, "$fg $bg"; }
      }
      push @rows, [\@chars, \@colors];
    }
    '"$code" "$@"
}

# start_xvfb [WIDTHxHEIGHT [XVFB-OPTION...]]: a virtual display for window tests
# (1280x1024 unless told); sets DISPLAY_NUM.
start_xvfb() {
  local size=${1:-1280x1024}
  shift || true
  command -v Xvfb >/dev/null || { echo "Xvfb missing"; exit 77; }
  command -v xdpyinfo >/dev/null || { echo "xdpyinfo missing"; exit 77; }
  local n
  for n in $(seq 40 90); do
    # A lock whose server is gone (killed outright, as some tests do) is taken over.
    local holder
    holder=$(tr -dc '0-9' 2>/dev/null <"/tmp/.X$n-lock") || holder=
    if [ -n "$holder" ] && [ ! -d "/proc/$holder" ]; then
      rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    fi
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: the probe below, the last client then, leaving must not start a reset.
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset "$@" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # Ready when it answers a client, not when its socket appears: a server can make
    # its socket and still fail (another one took the number first, say), and then the
    # next number is tried.
    local _
    for _ in $(seq 100); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1 && kill -0 "$XVFB_PID" 2>/dev/null; then
        DISPLAY_NUM=$n
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    echo "Xvfb :$n did not come up: $(head -c 300 "$WORK/xvfb.log")" >&2
    kill "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  done
  echo "no free display"; exit 77
}
