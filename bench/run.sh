#!/usr/bin/env bash
# Builds the benchmarks and prints every cost figure of the radar screen (see
# bench/README.md).
#
#   bench/run.sh [--against REV] [--runs N] [--seconds S] [--only KEYS]
#
# With --against, the sources of git revision REV are built too, with this tree's
# bench/ folder, and each figure is measured for both in turn and printed with their
# ratio (this tree / REV). Builds go to build-bench/ (and build-bench/against/).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench"
against=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --against) against=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

configure_and_build() {  # SOURCE BUILD
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DRADARSCOPE_BENCH=ON >/dev/null
  cmake --build "$2" -j"$(nproc)" --target radarscope bench_sweep bench_real bench_onset bench_floor >/dev/null
}

configure_and_build "$here" "$build"
builds=("$build")
if [ -n "$against" ]; then
  source="$build/against-src"
  revision=$(git -C "$here" rev-parse "$against^{commit}")
  # A build of another revision is kept only for that same revision: the archive's
  # files carry the commit's time, which an older build's outputs may postdate.
  if [ "$(cat "$build/against.revision" 2>/dev/null)" != "$revision" ]; then
    rm -rf "$source" "$build/against" "$build/against.revision"
    mkdir -p "$source"
    git -C "$here" archive "$revision" | tar -x -C "$source"
    echo "$revision" >"$build/against.revision"
  fi
  rm -rf "$source/bench"
  cp -r "$here/bench" "$source/bench"
  configure_and_build "$source" "$build/against"
  builds+=("$build/against")
fi
python3 "$here/bench/figures.py" "${args[@]}" "${builds[@]}"
