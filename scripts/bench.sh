#!/usr/bin/env bash
# Builds the benchmarks in the release tree (no sanitizers) and runs them all, or those
# named on the command line (e.g. scripts/bench.sh refCountBench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${VX_BUILD_DIR:-$root/build}/release
"$root/scripts/install-deps.sh"
[ -f "$dir/CMakeCache.txt" ] || cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCH=ON
cmake --build "$dir" -j "$(nproc)"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  mapfile -t names < <(find "$dir/bench" -maxdepth 1 -type f -executable -printf '%f\n' | sort)
fi
for name in "${names[@]}"; do
  echo "== $name"
  "$dir/bench/$name"
done
