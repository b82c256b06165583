#!/usr/bin/env bash
# Installs the Debian packages that are missing: `deps.sh build` for building and
# running, `deps.sh web` for the web page, `deps.sh package` for making the Debian
# package too, `deps.sh test` for the test suite (which makes and checks the package,
# and drives the web page in headless Chromium and Firefox ESR) as well. As root it runs apt-get; otherwise
# through sudo, or it prints the command to run.
set -euo pipefail

build=(cmake g++ make pkg-config libsdl2-dev libchafa-dev libsixel-dev libxcb1-dev libxcb-shm0-dev zlib1g-dev libgif-dev)
package=(dpkg-dev file)
web=(emscripten python3)
# The web page's tests: node and npm for puppeteer-core (tests/web/), the browsers.
webtest=(chromium firefox-esr nodejs)
test=(lintian pulseaudio desktop-file-utils appstream man-db libgtest-dev libgmock-dev tmux screen procps perl strace xvfb xauth xfonts-base x11-apps x11-utils xdotool openbox weston xterm faketime imagemagick clang)

want=("${build[@]}")
case "${1:-build}" in
  web) want=("${web[@]}") ;;
  package) want+=("${package[@]}") ;;
  test) want+=("${package[@]}" "${test[@]}" "${web[@]}" "${webtest[@]}") ;;
esac
# A node from elsewhere (NodeSource's package, say) brings its own npm, which
# Debian's npm package would conflict with.
if [ "${1:-build}" = test ] && ! command -v npm >/dev/null 2>&1; then want+=(npm); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
else
  echo "Please run as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
