#!/usr/bin/env bash
# The kitty mode leaves no image behind: kitty keeps images apart from the text, and
# one left on the terminal would stay over what the shell writes next. On Ctrl+Z the
# image is deleted (and the picture drawn again after fg); after "q" the last graphics
# commands the program wrote delete every image it made. The kitty mode is named (tmux
# has no graphics, and what it passes on is not read here), the pane's size given in
# pixels as a terminal would: 80 × 25 cells of 8 × 16, so the picture is shrunk and its
# texts are characters.
source "$(dirname "$0")/lib.sh"
command -v python3 >/dev/null || { echo "python3 missing"; exit 77; }
command -v dash >/dev/null || { echo "dash missing"; exit 77; }

# The kitty graphics commands in the bytes written so far, a line each: the keys of
# each command (the part before its payload).
commands() { grep -ao $'\e_G[^;\e]*' "$WORK/bytes" | cut -c4- || true; }

# A shell with job control, for Ctrl+Z and fg.
start_run -- dash -i
tmux -L "$SOCKET" pipe-pane -o "cat >> '$WORK/bytes'"
sleep 0.3
keys "python3 -c 'import fcntl, struct, termios; fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack(\"HHHH\", 25, 80, 640, 400))'" Enter
keys "RADARSCOPE_DISPLAY=kitty SDL_AUDIODRIVER=dummy '$BIN'" Enter
wait_for "Enter authorization code now"
pid=$(pid_of_run)
keys 1 Enter
for _ in $(seq 100); do commands | grep -q '^a=T,' && break; sleep 0.1; done
commands | grep -q '^a=T,' || fail "no image was transmitted"
sleep 1

keys C-z
wait_for "Stopped" 10
last=$(commands | tail -1)
id=$(commands | grep -o '^a=T,i=[0-9]*' | tail -1 | cut -d= -f3)
[ "$last" = "a=d,d=I,i=$id,q=2" ] || fail "stopped with '$last' the last graphics command, not the deletion of image $id"
before=$(commands | grep -c '^a=T,')
keys fg Enter
for _ in $(seq 50); do [ "$(commands | grep -c '^a=T,')" -gt "$before" ] && break; sleep 0.1; done
[ "$(commands | grep -c '^a=T,')" -gt "$before" ] || fail "the picture was not drawn again after fg"
sleep 1

keys q
for _ in $(seq 100); do [ -e "/proc/$pid" ] || break; sleep 0.1; done
[ -e "/proc/$pid" ] && fail "still running after q"
# The exit status of the job fg resumed.
keys "echo exited \$?" Enter
wait_for "exited 0" 10
# Each image the run made, deleted after the last command that drew.
last_drawn=$(commands | grep -vn '^a=d,' | tail -1 | cut -d: -f1)
deleted=$(commands | tail -n +"$((last_drawn + 1))")
for id in $(commands | grep -o '^a=[Tf],i=[0-9]*' | cut -d= -f3 | sort -u); do
  grep -qx "a=d,d=I,i=$id,q=2" <<< "$deleted" || fail "image $id not deleted at the end; the last commands: $(commands | tail -3 | tr '\n' ' ')"
done
[ -n "$deleted" ] || fail "no deletion at the end"
echo "kitty images: $(commands | grep -c '^a=T,') transmitted, each deleted on Ctrl+Z and at the end"
