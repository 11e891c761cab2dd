#!/usr/bin/env bash
# Builds one fuzz harness with clang and runs it on its seed corpus.
#   scripts/fuzz.sh <name> [seconds]     e.g. scripts/fuzz.sh pack 300
# New inputs go to build-fuzz/corpus/<name>/; crashes to build-fuzz/crashes/<name>/.
# Copy a crashing input into tests/data/fuzz/<name>/ once it is fixed, so the
# tests replay it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="${1:?usage: scripts/fuzz.sh <name> [seconds]}"
seconds="${2:-60}"
build="${VEXLORA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seeds="$root/tests/data/fuzz/$name"
[[ -d "$seeds" ]] || { echo "fuzz: no seed corpus $seeds" >&2; exit 1; }

bash "$root/scripts/setup.sh"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXLORA_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
cmake --build "$build" --target "${name}_fuzzer" --parallel "${VEXLORA_BUILD_JOBS:-$(nproc)}"

corpus="$build/corpus/$name"
crashes="$build/crashes/$name"
mkdir -p "$corpus" "$crashes"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
"$build/fuzz/${name}_fuzzer" "$corpus" "$seeds" -max_total_time="$seconds" \
    -rss_limit_mb=4096 -timeout=30 -artifact_prefix="$crashes/"
