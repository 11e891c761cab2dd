#!/usr/bin/env bash
# Remakes the README's pictures: docs/main-window.png, which the recovery test
# leaves when it starts the program under Xvfb, docs/second-hour.png, which
# the second-hour path leaves after building, animating and saving a scene, and
# docs/third-hour.png, which the third-hour path leaves before its reopening.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXLORA_BUILD_DIR:-$root/build}"
cmake --build "$build" --target test_app -j "${VEXLORA_BUILD_JOBS:-2}"
mkdir -p "$root/docs"
VEXLORA_SHOT_DIR="$root/docs" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    "$build/tests/test_app" --gtest_filter='ProgramRecovery.AKill*:SecondHour.*:ThirdHour.*'
echo "wrote $root/docs/main-window.png, $root/docs/second-hour.png and $root/docs/third-hour.png"
