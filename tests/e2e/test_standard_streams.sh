#!/usr/bin/env bash
# Standard input and output as a shell may hand them over: closed, /dev/null, a file,
# a terminal, a pipe. Each start ends by itself with its exit code: input that has
# ended (closed or /dev/null) is a bad entry at the prompt (106), output that cannot be
# written ends it with 101, the radar screen needs a terminal to show in (1 without).
# A closed standard stream's number is never taken by a descriptor of the program's
# own (a closed stdin with stdout a pipe once polled the pipe's write end for keys).
source "$(dirname "$0")/lib.sh"

printf '0\nq' > "$WORK/typed"

for stdin in closed null file; do
  for stdout in terminal pipe file closed; do
    case $stdin in
      closed) from='<&-' ;;
      null) from='</dev/null' ;;
      file) from="<'$WORK/typed'" ;;
    esac
    case $stdout in
      terminal) script="\"\$0\" $from" ;;
      pipe) script="\"\$0\" $from | cat >/dev/null; exit \${PIPESTATUS[0]}" ;;
      file) script="\"\$0\" $from >'$WORK/out.txt'" ;;
      closed) script="\"\$0\" $from >&-" ;;
    esac
    if [ "$stdout" = closed ]; then want=101
    elif [ "$stdin" != file ]; then want=106
    elif [ "$stdout" = terminal ]; then want=0
    else want=1
    fi
    start_run SDL_AUDIODRIVER=dummy -- bash -c "$script" "$BIN"
    got=$(wait_exit 15)
    [ "$got" = "$want" ] || fail "stdin $stdin, stdout $stdout: exit $got, expected $want"
    [ "$(cursor_shown)" = 1 ] || fail "stdin $stdin, stdout $stdout: cursor left hidden"
    echo "stdin $stdin, stdout $stdout: $got"
  done
done

echo "standard streams end-to-end: ok"
