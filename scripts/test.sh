#!/usr/bin/env bash
# Installs what is missing, builds the native and win64 trees, and runs every test of
# them. A second run reuses what the first one built, and every tree compiles through the
# compiler cache, so a clean clone reuses what any earlier clone compiled. Exits non-zero
# when a build fails or any test of either tree fails. VX_JOBS caps the parallel jobs
# (default: one per core).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
jobs=${VX_JOBS:-$(nproc)}

"$root/scripts/install-deps.sh" || exit 1

configure() {
  local dir=$1; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" "$@" || return 1
  fi
}

build_tree() {
  local dir=$1; shift
  configure "$dir" "$@" && cmake --build "$dir" -j "$jobs"
}

status=0
summary=()
passed=0
failed=0

run_tests() {
  local name=$1 dir=$2 log
  log=$(mktemp)
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --no-tests=error) 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local total fails
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  fails=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
  rm -f "$log"
  if [ -n "$total" ] && [ -n "$fails" ]; then
    passed=$((passed + total - fails))
    failed=$((failed + fails))
  fi
  if [ "$rc" -ne 0 ]; then
    status=1
    summary+=("$name: tests failed")
    [ -n "$total" ] || failed=$((failed + 1))
  else
    summary+=("$name: tests passed")
  fi
}

# The native tree also compiles the benchmarks (it does not run them), so that they keep
# building as the libraries change; scripts/bench.sh builds and runs them without sanitizers.
# It links every fuzz target with a replay driver and runs it over its committed corpus, so
# an input that once failed stays fixed; scripts/fuzz.sh builds the libFuzzer tree.
if build_tree "$build/native" -DVX_SANITIZE=ON -DVX_BUILD_BENCH=ON; then
  run_tests native "$build/native"
else
  status=1; failed=$((failed + 1)); summary+=("native: build failed")
fi

if build_tree "$build/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"; then
  run_tests win64 "$build/win64"
else
  status=1; failed=$((failed + 1)); summary+=("win64: build failed")
fi

echo
printf '%s\n' "${summary[@]}"
echo "all trees: $passed passed, $failed failed"
exit "$status"
