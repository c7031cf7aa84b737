#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Idempotent: refreshes the package lists once, then installs only what is missing.
#   scripts/install-deps.sh            what the build, the tests and the guide need
#   scripts/install-deps.sh --media    also the tools content/tools/generate-media.py draws and speaks with
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang-16 libclang-rt-16-dev
  libsqlite3-dev sqlite3
  libzip-dev zip unzip
  nlohmann-json3-dev rapidjson-dev zlib1g-dev libssl-dev libspdlog-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libwebp-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev netpbm webp
  libcurl4-openssl-dev curl libre2-dev libpcre2-dev
  libmpg123-dev tzdata
  xvfb xdotool x11-apps x11-utils xauth
  libbox2d-dev python3-pil
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libzxing-dev libwebkit2gtk-4.1-dev
  qrencode zint zbar-tools
  postgresql libpq-dev nginx
)

if [ "${1:-}" = "--media" ]; then
  packages+=(python3 python3-numpy espeak-ng lame)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
