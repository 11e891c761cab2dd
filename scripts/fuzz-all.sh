#!/usr/bin/env bash
# Builds every fuzz harness with clang and runs each for a few seconds on its
# seeds, so that a change that breaks the fuzz build or makes a seed crash is
# seen at once. scripts/test.sh runs it last: the harnesses link the whole
# program built again with clang and the sanitizers (build-fuzz/, kept
# between runs like the other build folders).
#   scripts/fuzz-all.sh [seconds per harness, default 20]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
build="${VEXLORA_FUZZ_BUILD_DIR:-$root/build-fuzz}"

bash "$root/scripts/setup.sh"

start=$(date +%s)
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXLORA_FUZZ=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
mapfile -t names < <(sed -n 's/^vexlora_fuzzer(\([a-z_]*\) .*/\1/p' "$root/fuzz/CMakeLists.txt")
targets=()
for name in "${names[@]}"; do targets+=("${name}_fuzzer"); done
cmake --build "$build" --parallel "${VEXLORA_BUILD_JOBS:-$(nproc)}" --target "${targets[@]}"
echo "fuzz build took $(($(date +%s) - start)) s"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
export root build seconds
# One harness on its seeds (four at once by default: each may take 4 GB);
# new inputs go to a scratch corpus, so the seeds in the tree stay as they are.
run_one() {
    local name="$1" corpus="$build/corpus/$1" crashes="$build/crashes/$1"
    mkdir -p "$corpus" "$crashes"
    if ! "$build/fuzz/${name}_fuzzer" "$corpus" "$root/tests/data/fuzz/$name" \
        -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 \
        -artifact_prefix="$crashes/" >"$build/fuzz-$name.log" 2>&1; then
        echo "fuzz: $name failed; see $build/fuzz-$name.log and $crashes/" >&2
        tail -n 30 "$build/fuzz-$name.log" >&2
        return 1
    fi
}
export -f run_one
status=0
printf '%s\n' "${names[@]}" |
    xargs -P "${VEXLORA_FUZZ_JOBS:-4}" -I{} bash -c 'run_one "$1"' _ {} || status=1
echo "fuzzing took $(($(date +%s) - start)) s in all"
exit "$status"
