#!/usr/bin/env bash
# Installs what Trelvo needs on Debian 12 (only what is missing) and builds it
# into ./build. The application folder is staged in ./build/app.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-webengine-dev qt6-image-formats-plugins libqt6svg6 adwaita-icon-theme
  libpugixml-dev libzip-dev libcurl4-openssl-dev libjpeg62-turbo-dev libpng-dev libgif-dev
  libwebp-dev libheif-dev
  libsecret-1-dev gnome-keyring dbus-x11 libcpp-httplib-dev
  libgtest-dev xvfb xauth zip unzip libssl-dev
  python3-pyftpdlib python3-openssl openssh-server openssh-client openssl lftp
  haxe chromium ffmpeg
  php-cli ccache
)

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
apt_install() {
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
}

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  apt_install "${missing[@]}"
fi

# The web player, pinned by package-lock.json.
if ! command -v npm >/dev/null 2>&1; then
  apt_install nodejs npm
fi
if [ ! -f node_modules/@ruffle-rs/ruffle/ruffle.js ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi

# ccache keeps rebuilds of other clones and worktrees of the project short.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD"
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" >/dev/null
cmake --build build -j"$(nproc)"
