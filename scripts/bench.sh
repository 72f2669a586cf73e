#!/usr/bin/env bash
# Builds the benchmarks in the release tree (no sanitizers) and runs them all, or those
# named on the command line (e.g. scripts/bench.sh refCountBench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${VX_BUILD_DIR:-$root/build}/release
"$root/scripts/install-deps.sh"
# Peers the benchmarks compare against, outside the build; each benchmark whose peer is
# missing says so and still measures its own side.
peers=(libstb-dev libqhull-dev libassimp-dev libtinyobjloader-dev libpcre2-dev libeigen3-dev lua5.4 python3)
missing=()
for p in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    if apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"; then
      # A tree configured before the peers came must look for them again.
      [ -f "$dir/CMakeCache.txt" ] && cmake "$dir"
    else
      echo "bench: could not install ${missing[*]}; their peers are not measured" >&2
    fi
  else
    echo "bench: peers not installed (${missing[*]}); run as root to install them" >&2
  fi
fi
[ -f "$dir/CMakeCache.txt" ] || cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=ON
cmake --build "$dir" -j "${VX_JOBS:-$(nproc)}"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  mapfile -t names < <(find "$dir/bench" -maxdepth 1 -type f -executable -printf '%f\n' | sort)
  names+=(drawingGdiBench sideBarsBench)
fi
for name in "${names[@]}"; do
  echo "== $name"
  if [ "$name" = drawingGdiBench ]; then
    # The drawing into a memory bitmap through GDI: a timed harness of the Windows tree,
    # run under Wine (bounded: a run that hangs is killed and reported).
    win=${VX_BUILD_DIR:-$root/build}/win64
    [ -f "$win/CMakeCache.txt" ] || cmake -S "$root" -B "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
    cmake --build "$win" -j "${VX_JOBS:-$(nproc)}" --target drawingGdiBench
    timeout 600 "$root/scripts/wine-env.sh" "$win/wine" run "$win/document/drawing/drawingGdiBench.exe" \
      || echo "bench: drawingGdiBench failed or did not end within 600 s" >&2
    continue
  fi
  if [ "$name" = sideBarsBench ]; then
    # The side bars' refills against a bare list view, under Wine as above.
    win=${VX_BUILD_DIR:-$root/build}/win64
    [ -f "$win/CMakeCache.txt" ] || cmake -S "$root" -B "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
    cmake --build "$win" -j "${VX_JOBS:-$(nproc)}" --target sideBarsBench
    timeout 600 "$root/scripts/wine-env.sh" "$win/wine" run "$win/shell/sideBarsBench.exe" \
      || echo "bench: sideBarsBench failed or did not end within 600 s" >&2
    continue
  fi
  "$dir/bench/$name"
done
