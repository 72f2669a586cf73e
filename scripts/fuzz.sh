#!/usr/bin/env bash
# Runs one fuzz target for a while on a scratch copy of its corpus, then merges what it
# adds what it found that reaches new code to the committed corpus:
#   scripts/fuzz.sh lzssFuzz 300
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1
seconds=${2:-300}
dir=${VX_BUILD_DIR:-$root/build}/fuzz
"$root/scripts/install-deps.sh"
[ -f "$dir/CMakeCache.txt" ] || cmake -S "$root" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVX_BUILD_FUZZ=ON -DVX_BUILD_TESTS=OFF
cmake --build "$dir" -j "${VX_JOBS:-4}" --target "$name"
corpus=$root/testdata/fuzz/$name
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/run"
cp "$corpus"/* "$scratch/run/" 2>/dev/null || true
# The target's input cap (fuzz/CMakeLists.txt, MAX_LEN) fits whole files of its format.
max_len=$(cat "$dir/fuzz/$name.max_len")
# The memory limit of the replay (fuzz/replayMain.cpp): a reader that takes more is a finding.
limits=(-rss_limit_mb=3072)
(cd "$scratch" && "$dir/fuzz/$name" -max_total_time="$seconds" -max_len="$max_len" "${limits[@]}" run)
# The merge adds to the committed corpus only the inputs that reach a new edge (not a new
# hit count), and never drops one: an input that once failed stays in the replay.
(cd "$scratch" && "$dir/fuzz/$name" -max_len="$max_len" -use_counters=0 -merge=1 "$corpus" run)
echo "$name: $(ls "$corpus" | wc -l) inputs in $corpus"
