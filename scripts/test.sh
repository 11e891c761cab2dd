#!/usr/bin/env bash
# Sets up, builds and runs every test. Tests needing OpenGL or real windows
# get Mesa's software renderer, each on an Xvfb server of its own
# (scripts/own-display.sh), so that no other test's window takes its
# activation; the rest run inside one Xvfb server that does not reset when
# its last client leaves, which would refuse a test starting at that moment
# ("could not connect to display").
# A second pass runs the suite again in a build of another type with
# AddressSanitizer and UndefinedBehaviorSanitizer (VEXLORA_SANITIZE_BUILD_DIR,
# default build-sanitize/), so that faults depending on the build type or on
# memory are caught. VEXLORA_SANITIZE=0 leaves it out for a quick local run.
# Last, the fuzz harnesses build and run briefly on their seeds (scripts/fuzz-all.sh).
#
# What runs is chosen by the machine's cores, so that the whole run stays
# within CI's 90 minutes on a small machine too (the times measured for each
# are in CONTRIBUTING.md):
#   every machine     the release build and its tests;
#   8 cores or more   also the sanitized build and its tests;
#   12 cores or more  also the fuzz harnesses.
# VEXLORA_SANITIZE and VEXLORA_FUZZ (0 or 1) override the choice.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXLORA_BUILD_DIR:-$root/build}"
cores=$(nproc)
sanitize="${VEXLORA_SANITIZE:-$((cores >= 8 ? 1 : 0))}"
fuzz="${VEXLORA_FUZZ:-$((cores >= 12 ? 1 : 0))}"
passes="the release pass"
[[ "$sanitize" != 0 ]] && passes+=", the sanitized pass"
[[ "$fuzz" != 0 ]] && passes+=", fuzzing"
echo "test: $cores cores: $passes"
run_start=$(date +%s)
bash "$root/scripts/setup.sh"
bash "$root/scripts/check-layers.sh"
bash "$root/tests/scripts/check-layers-test.sh"
python3 "$root/scripts/check-class-files.py"
bash "$root/tests/scripts/check-class-files-test.sh"
bash "$root/tests/scripts/check-layer-symbols-test.sh"

start=$(date +%s)
if ((cores >= 8)); then
    bash "$root/scripts/build.sh"
else
    # The program, the test executables and what they start; the benchmarks,
    # which no test runs, only where the cores spare the time.
    bash "$root/scripts/build.sh" vexlora vexlora_tests
fi
built=$(date +%s)
echo "build took $((built - start)) s"

# One media-plugin registry for the whole run, read by every test process.
export VEXLORA_TEST_MEDIA_REGISTRY="$build/media-registry.bin"
rm -f "$VEXLORA_TEST_MEDIA_REGISTRY"
"$build/tests/test_core" --prepare-media-registry ||
    echo "media plugins incomplete: sound tests will say which"

# A test that times out runs once more; the log keeps the first hang.
status=0
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 \
        --repeat after-timeout:2 || status=$?
tested=$(date +%s)
echo "tests took $((tested - built)) s"

if [[ "$sanitize" != 0 ]]; then
    sanitized="${VEXLORA_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
    # Line tables are all the sanitizers' reports need, and they build far
    # faster than full debug information. The canvas and render areas draw
    # through Mesa's software OpenGL, which the sanitizers make too slow for
    # CI: they run in the first pass only, and this build makes no test
    # executable for them.
    cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DVEXLORA_SANITIZE=ON \
        -DVEXLORA_TEST_AREAS_SKIPPED="canvas;render" >/dev/null
    # Leaks of the libraries we load (fontconfig, Mesa, GStreamer) are not
    # ours to fix; memory errors and undefined behaviour fail the test, or
    # the build where a tool of ours runs in it (the icon renderer).
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # Only what the tests run: no benchmarks.
    cmake --build "$sanitized" --parallel "$(nproc)" --target vexlora_tests
    echo "sanitizer build took $(($(date +%s) - tested)) s"
    sanitized_start=$(date +%s)
    LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
        ctest --test-dir "$sanitized" --output-on-failure -j "$(nproc)" --timeout 600 \
            --repeat after-timeout:2 || status=$?
    echo "sanitized tests took $(($(date +%s) - sanitized_start)) s"
fi
# The fuzz harnesses, built with clang and the sanitizers, each run for a
# while on its seeds, so that a change breaking the fuzz build or making a
# seed crash is seen the day it lands. VEXLORA_FUZZ=0 leaves it out.
if [[ "$fuzz" != 0 ]]; then
    fuzz_start=$(date +%s)
    bash "$root/scripts/fuzz-all.sh" "${VEXLORA_FUZZ_SECONDS:-20}" || status=$?
    echo "fuzzing took $(($(date +%s) - fuzz_start)) s"
fi
echo "the whole run took $(($(date +%s) - run_start)) s on $cores cores"

# The last lines of the log are what a reader sees first: repeat there why
# each failed test failed.
if [[ $status != 0 ]]; then
    echo "why the failed tests failed:"
    grep -h -B1 -A5 ': Failure$' "$build"/Testing/Temporary/LastTest.log \
        "${sanitized:-/nonexistent}"/Testing/Temporary/LastTest.log 2>/dev/null | tail -60 || true
fi
exit $status
