#!/usr/bin/env bash
# Builds the web page and drives it in headless Chromium and Firefox ESR: tests/web/page_test.mjs.
#   tests/web/run.sh FRAME_TOOL
# FRAME_TOOL renders the simulated machine's framebuffer to compare the canvas with.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
frame_tool=${1:?usage: run.sh FRAME_TOOL}
"$top/web" build
if [ ! -d "$here/node_modules/puppeteer-core" ] || [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
exec node "$here/page_test.mjs" "$top/build-web/site" "$frame_tool"
