#!/usr/bin/env bash
# The radar screen's texts in the terminal's symbols display, read back from tmux as
# text: the header lines, the date box, "Time:" and the clock (ticking), and each of
# the Christmas Eve messages in turn, each in its colour, each message gone when the
# next comes; at 80 × 24 and at 120 × 40. The clock runs from just before 18:00 on the
# 24th, with libfaketime preloaded.
source "$(dirname "$0")/lib.sh"
command -v perl >/dev/null || { echo "perl missing"; exit 77; }
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[ -e "$FAKETIME_LIB" ] || { echo "faketime missing"; exit 77; }
# Run under a name of its own: other tests find their runs by the binary's path.
RUN="$WORK/radarscope-texts"
ln -s "$BIN" "$RUN"

WHITE="255;255;255" LIGHT_RED="255;85;85" LIGHT_BLUE="85;85;255"

# text_colors TEXT: "ROW COLUMN FG BG" (1-based) of each place the screen shows TEXT,
# where every character of it but the blanks is drawn in one colour (r;g;b) on one
# background; "mixed" in place of the colours where they differ.
text_colors() {
  screen_cells '
    my $text = shift;
    for my $n (0 .. $#rows) {
      my ($chars, $colors) = @{$rows[$n]};
      my $line = join("", @$chars);
      for (my $at = index($line, $text); $at >= 0; $at = index($line, $text, $at + 1)) {
        my %seen;
        for my $i (0 .. length($text) - 1) { $seen{$colors->[$at + $i]} = 1 if substr($text, $i, 1) ne " "; }
        my @c = keys %seen;
        printf "%d %d %s\n", $n + 1, $at + 1, @c == 1 ? $c[0] : "mixed";
      }
    }' "$1"
}

# shows TEXT FG: the screen shows TEXT once, in FG on black; prints its row.
shows() {
  local places
  places=$(text_colors "$1")
  [ -n "$places" ] || fail "'$1' is not on the screen"
  [ "$(wc -l <<<"$places")" -eq 1 ] || fail "'$1' is on the screen more than once: $places"
  set -- "$1" "$2" $places
  [ "$5 $6" = "$2 0;0;0" ] || fail "'$1' (row $3, column $4) is in '$5 $6', not '$2 0;0;0'"
  echo "$3"
}

gone() {
  [ -z "$(text_colors "$1")" ] || fail "'$1' is still on the screen"
}

# wait_shows TEXT FG: until the screen shows TEXT; then it must be in FG.
wait_shows() {
  wait_for "$1" 30
  shows "$1" "$2" >/dev/null
}

run_show() {
  TERM_COLUMNS=$1 TERM_ROWS=$2 start_run SDL_AUDIODRIVER=dummy RADARSCOPE_DISPLAY=symbols \
    "LD_PRELOAD=$FAKETIME_LIB" "FAKETIME=@2026-12-24 17:59:57" -- "$RUN"
  wait_for "Enter authorization code now"
  keys 1 Enter
  wait_for "Alpha J-2952  Authorization Code @617*340" 15
  # The first picture is a large write: let the terminal take all of it.
  wait_for "12/24/2026" 15
  sleep 0.5
  # Nothing of the prelude stays, no reply of the terminal's shows.
  screen_text | grep -q "Connected at" && fail "the prelude's text is still on the screen"
  screen_text | grep -qE '\[\?|_G|[0-9];[0-9]+c' && fail "a terminal reply leaked onto the screen"

  local header1 header2 header3 label date time clock
  header1=$(shows "Alpha J-2952  Authorization Code @617*340" "$WHITE")
  header2=$(shows "North American Radar Defense Array" "$WHITE")
  header3=$(shows "Canadian/Alaskan Air Sector Defense Screen" "$WHITE")
  [ "$header1" -lt "$header2" ] && [ "$header2" -lt "$header3" ] || fail "header rows $header1 $header2 $header3"
  label=$(shows "Date:" "$LIGHT_BLUE")
  date=$(shows "12/24/2026" "$LIGHT_BLUE")
  time=$(shows "Time:" "$LIGHT_BLUE")
  [ "$date" -eq $((label + 1)) ] && [ "$time" -eq "$label" ] || fail "date box rows $label $date, Time: on $time"
  # The clock on the row below "Time:", a second later another time.
  local first second
  first=$(row $((time + 1)) | grep -oE '(17:59|18:00):[0-9]{2}' | head -n1)
  [ -n "$first" ] || fail "no clock below Time: (row $((time + 1)): '$(row $((time + 1)))')"
  shows "$first" "$LIGHT_BLUE" >/dev/null
  sleep 1.2
  second=$(row $((time + 1)) | grep -oE '(17:59|18:00):[0-9]{2}' | head -n1)
  [ -n "$second" ] && [ "$second" != "$first" ] || fail "the clock stood still at $first (then '$second')"

  # The messages, each in light red below the headers, each replacing the last.
  local previous=() message line rows
  for message in "Acquired unknown object|in sector, alerting|air command" \
                 "Target consists of|1 large object and|9 tiny objects" \
                 "Analysis consistant|with flight plan filed|by S. Claus id #42a987" \
                 "Command directs to|continue tracking|do not intercept"; do
    IFS='|' read -r -a lines <<<"$message"
    wait_shows "${lines[0]}" "$LIGHT_RED"
    sleep 0.3
    rows=()
    for line in "${lines[@]}"; do rows+=("$(shows "$line" "$LIGHT_RED")"); done
    [ "${rows[0]}" -gt "$header3" ] && [ "${rows[0]}" -lt "${rows[1]}" ] && [ "${rows[1]}" -lt "${rows[2]}" ] ||
      fail "'${lines[0]}' on rows ${rows[*]}, the last header on $header3"
    for line in "${previous[@]}"; do gone "$line"; done
    previous=("${lines[@]}")
  done
  # The still texts are still there.
  shows "North American Radar Defense Array" "$WHITE" >/dev/null
  shows "12/24/2026" "$LIGHT_BLUE" >/dev/null
  keys q
  expect_exit 0
}

run_show 80 24
run_show 120 40
echo "terminal texts end-to-end: ok"
