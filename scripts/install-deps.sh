#!/usr/bin/env bash
# Installs the Debian packages both builds and their tests need. Idempotent: packages
# already present are left alone, and nothing is fetched when none is missing.
# fonts-wine carries the faces Wine draws its own captions and controls with (the caption
# buttons' symbol font among them); without it every caption button shows a letter.
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev ccache
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine64 wine fonts-wine xvfb imagemagick x11-utils procps
  libz-mingw-w64-dev zlib1g-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; run this script as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
