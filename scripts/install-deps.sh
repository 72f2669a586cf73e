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

# Wine reads the faces of its own font folder only through fontconfig here: this names the
# folder to fontconfig once, so Wine finds its caption-button and dialog faces (Marlett,
# Tahoma). Done when the fonts are there and the note is not; nothing else changes.
wine_fonts_note() {
  local conf=/etc/fonts/conf.d/60-wine-fonts.conf
  [ -d /usr/share/wine/fonts ] && [ -d /etc/fonts/conf.d ] || return 0
  [ -f "$conf" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: Wine's fonts are not known to fontconfig; run this script as root" >&2
    return 1
  fi
  cat >"$conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<!-- Wine's own faces (caption buttons, dialogs), so that Wine programs draw as on Windows. -->
<fontconfig>
  <dir>/usr/share/wine/fonts</dir>
</fontconfig>
CONF
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  wine_fonts_note
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; run this script as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
wine_fonts_note
