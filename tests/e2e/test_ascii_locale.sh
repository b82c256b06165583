#!/usr/bin/env bash
# A locale whose character set is not UTF-8 (LANG=C) gets nothing outside ASCII: every
# byte the program writes to the terminal, from its start to "q", is below 0x80; the
# radar screen is there all the same (cells in its colours, its texts as characters).
source "$(dirname "$0")/lib.sh"
# Run under a name of its own: other tests find their runs by the binary's path.
RUN="$WORK/radarscope-ascii"
ln -s "$BIN" "$RUN"
# The program waits for the capture of the pane's output to begin.
start_run LANG=C LC_ALL= LC_CTYPE= SDL_AUDIODRIVER=dummy -- \
  sh -c 'while [ ! -e "$0.go" ]; do sleep 0.05; done; exec "$0"' "$RUN"
tmux -L "$SOCKET" pipe-pane -o "cat >> '$WORK/bytes'"
touch "$RUN.go"
wait_for "Enter authorization code now"
keys 1 Enter
wait_for "Alpha J-2952  Authorization Code" 20
sleep 1.5
keys q
expect_exit 0
grep -q '48;2;85;85;255m' "$WORK/bytes" || fail "no light blue cells: the picture was not drawn"
high=$(LC_ALL=C tr -d '\000-\177' < "$WORK/bytes" | wc -c)
[ "$high" -eq 0 ] || fail "$high bytes of 0x80 or more reached the terminal"
echo "ASCII locale: $(wc -c < "$WORK/bytes") bytes, none of 0x80 or more"
