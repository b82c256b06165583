#!/usr/bin/env bash
# Builds the benchmarks and prints every figure: the simulated machine's drawing
# rate, and the real binary's with its window under a private Xvfb.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build-bench"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DRADARSCOPE_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_sweep bench_real >/dev/null

"$build/bench/bench_sweep"

display=:$((60 + RANDOM % 30))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
for args in "steps 5" "idle 10" "revolution 10" "prelude"; do
  # Sound goes to SDL's dummy device so that the figures do not hang on a sound card.
  DISPLAY=$display SDL_AUDIODRIVER=dummy "$build/bench/bench_real" $args </dev/null 2>&1 >/dev/null |
    grep -v '^display:' || true
done
