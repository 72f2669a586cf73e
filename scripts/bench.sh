#!/usr/bin/env bash
# Builds the benchmarks in the release tree (no sanitizers) and runs them all, or those
# named on the command line (e.g. scripts/bench.sh refCountBench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${VX_BUILD_DIR:-$root/build}/release
"$root/scripts/install-deps.sh"
# Benchmark peers: outside the build and the test command, installed here when missing.
# A benchmark whose peer is missing says so and still runs its own side.
peers=(libqhull-dev)
for p in "${peers[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    if [ "$(id -u)" -eq 0 ]; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y "$p" || echo "bench: could not install the peer $p" >&2
    else
      echo "bench: the peer $p is missing; run as root to install it" >&2
    fi
  fi
done
[ -f "$dir/CMakeCache.txt" ] || cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=ON
cmake --build "$dir" -j "${VX_JOBS:-$(nproc)}"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  mapfile -t names < <(find "$dir/bench" -maxdepth 1 -type f -executable -printf '%f\n' | sort)
fi
for name in "${names[@]}"; do
  echo "== $name"
  "$dir/bench/$name"
done
