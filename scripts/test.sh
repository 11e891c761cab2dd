#!/usr/bin/env bash
# Sets up, builds and runs every test. Tests run inside one Xvfb server so
# that those needing OpenGL or real windows get Mesa's software renderer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXLORA_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"
bash "$root/scripts/check-layers.sh"

start=$(date +%s)
bash "$root/scripts/build.sh"
built=$(date +%s)
echo "build took $((built - start)) s"

# One media-plugin registry for the whole run, read by every test process.
export VEXLORA_TEST_MEDIA_REGISTRY="$build/media-registry.bin"
rm -f "$VEXLORA_TEST_MEDIA_REGISTRY"
"$build/tests/test_core" --prepare-media-registry ||
    echo "media plugins incomplete: sound tests will say which"

# A test that times out runs once more; the log keeps the first hang.
status=0
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 \
        --repeat after-timeout:2 || status=$?
echo "tests took $(($(date +%s) - built)) s"
exit $status
