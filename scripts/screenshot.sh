#!/usr/bin/env bash
# Remakes docs/main-window.png, the README's picture of the main window: the
# recovery test starts the program under Xvfb and leaves the picture.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXLORA_BUILD_DIR:-$root/build}"
cmake --build "$build" --target test_app -j "${VEXLORA_BUILD_JOBS:-2}"
mkdir -p "$root/docs"
VEXLORA_SHOT_DIR="$root/docs" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$build/tests/test_app" --gtest_filter='ProgramRecovery.AKill*'
echo "wrote $root/docs/main-window.png"
