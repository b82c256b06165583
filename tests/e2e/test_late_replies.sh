#!/usr/bin/env bash
# A terminal's reply whose tail comes long after its head (a slow link, a multiplexer
# between) is still a reply: the "q" or the digits in its tail are never keys. The
# replies are typed into the tmux pane in two parts, half a second apart.
source "$(dirname "$0")/lib.sh"

# late HEAD TAIL: the head now, the tail half a second later.
late() {
  keys -l "$1"
  sleep 0.5
  keys -l "$2"
}

start_run SDL_AUDIODRIVER=dummy
wait_for "Enter authorization code now"
# At the prompt: device attributes cut after their opening; nothing of them shows.
late $'\e[?6' '2;4c'
sleep 0.3
if screen_text | grep -qF '2;4c'; then fail "the reply's tail came out as typed text"; fi
keys 0 Enter
for _ in $(seq 100); do [ "$(cursor_shown)" = 0 ] && break; sleep 0.1; done
[ "$(cursor_shown)" = 0 ] || fail "the radar screen did not come"

# On the radar screen, tails that hold a "q": a status string (DECRQSS), a graphics
# reply, and device attributes whose final byte is late.
for reply in $'\eP1$r2 ':$'q\e\\' $'\e_Gi=31;':$'EINVAL:q\e\\' $'\e[?62;4':'q'; do
  late "${reply%%:*}" "${reply#*:}"
  sleep 0.5
  [ ! -s "$WORK/after" ] || fail "a reply's late tail ended the program: $(printf %q "$reply")"
done
keys q
expect_exit 0 5

echo "late replies end-to-end: ok"
