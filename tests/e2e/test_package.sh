#!/usr/bin/env bash
# The Debian package made from this build tree: lintian finds nothing to report but
# what the packaging's overrides name; unpacked into a temporary root, its menu entry,
# AppStream metadata and manual page pass their checkers, the menu entry runs the
# program by its full path (as does one installed to another prefix), the versions
# agree, every icon size is there, --version and --help answer, and the unpacked
# program runs its prelude (arguments that are not options ignored).
source "$(dirname "$0")/lib.sh"
BUILD=$(dirname "$BIN")
for tool in cmake cpack dpkg-deb lintian desktop-file-validate appstreamcli man identify; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done

cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/cpack" >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; fail "cpack"; }
debs=("$WORK"/cpack/radarscope_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "no package: $(ls "$WORK/cpack")"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "radarscope_${version}_${arch}.deb" ] || fail "package name $(basename "$deb")"
[ "$arch" = "$(dpkg --print-architecture)" ] || fail "architecture $arch"
# Depends come from the libraries the binary links.
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2-2.0-0' || fail "Depends: $(dpkg-deb -f "$deb" Depends)"

# Errors and warnings that no override names.
lintian --no-tag-display-limit "$deb" >"$WORK/lintian.txt" 2>&1 || true
if grep -E '^[EW]: ' "$WORK/lintian.txt"; then fail "lintian"; fi

ROOT="$WORK/root"
dpkg-deb -x "$deb" "$ROOT"
desktop=$(echo "$ROOT"/usr/share/applications/*.desktop)
metainfo=$(echo "$ROOT"/usr/share/metainfo/*.metainfo.xml)
manpage="$ROOT/usr/share/man/man6/radarscope.6.gz"
desktop-file-validate "$desktop" || fail "desktop entry"
grep -qx 'Terminal=true' "$desktop" || fail "the menu entry opens no terminal"
# The menu entry starts the program from any PATH (root's lacks /usr/games): its Exec
# is the program's full path, in the package and in an install to another prefix, and
# it keeps its terminal after an error.
exec_of() { sed -n 's/^Exec=\(.*\) --hold$/\1/p' "$1"; }
[ "$(exec_of "$desktop")" = /usr/games/radarscope ] || fail "the package's $(grep ^Exec= "$desktop")"
env PATH=/usr/bin:/bin "$ROOT$(exec_of "$desktop")" --hold --version >/dev/null || fail "the package's Exec does not run"
cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; fail "cmake --install"; }
installed=$(exec_of "$WORK/prefix/share/applications/invalid.radarscope.radarscope.desktop")
[ "$installed" = "$WORK/prefix/games/radarscope" ] || fail "the installed Exec=$installed"
[ "$(env PATH=/usr/bin:/bin "$installed" --version)" = "radarscope $version" ] || fail "the installed Exec does not run"
appstreamcli validate --no-net --pedantic "$metainfo" >"$WORK/appstream.txt" 2>&1 || { cat "$WORK/appstream.txt"; fail "metainfo"; }
# No address on a host the project does not have (it has none).
if grep -nE '[a-z]+://' "$metainfo"; then fail "an address in the metainfo"; fi
warnings=$(man --warnings -l "$manpage" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manpage" 2>/dev/null | grep -q "radarscope $version" || fail "man page without the version"
# The manual lists every option and device name that the program's usage lists.
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$manpage" 2>/dev/null)
for word in $("$BIN" --help | grep -oE -- '--[a-z-]+|(window|kitty|sixel|symbols|quarters|sdl|silent)\b' | sort -u); do
  grep -qe "$word" <<<"$page" || fail "the manual lacks $word"
done
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo without the release $version"
# The screensaver daemon's description of it: well formed, running the program as one.
saver="$ROOT/usr/share/xscreensaver/config/radarscope.xml"
python3 -c 'import sys, xml.etree.ElementTree as t; r = t.parse(sys.argv[1]).getroot(); sys.exit(r.get("name") != "radarscope" or r.find("command").get("arg") != "--screensaver")' "$saver" ||
  fail "the screensaver's description"
[ -x "$ROOT/usr/games/radarscope" ] || fail "no program in /usr/games"
for size in 16 22 24 32 48 64 128 256; do
  icon="$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/radarscope.png"
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "icon $size"
done

# --version and --help answer and end with 0.
[ "$("$ROOT/usr/games/radarscope" --version)" = "radarscope $version" ] || fail "--version: $("$ROOT/usr/games/radarscope" --version)"
"$ROOT/usr/games/radarscope" extra --help >"$WORK/help.txt" || fail "--help exit code $?"
grep -q '^Usage: radarscope' "$WORK/help.txt" && grep -q 'man 6 radarscope' "$WORK/help.txt" && grep -q RADARSCOPE_DISPLAY "$WORK/help.txt" ||
  fail "--help: $(cat "$WORK/help.txt")"

# The unpacked program: the prompt, and a bad entry ends it with 106. Arguments that are
# not options change nothing.
start_run -- "$ROOT/usr/games/radarscope" extra 1
wait_for "Enter authorization code now"
[ "$(row 1)" = "        Enter authorization code now" ] || fail "prompt row: '$(row 1)'"
keys 3abc Enter
expect_exit 106
row 3 | grep -qE '^Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\.$' || fail "report: '$(row 3)'"
echo "package end-to-end: ok"
