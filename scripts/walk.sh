#!/usr/bin/env bash
# Walks the real window through STEPS random user steps of one seed (1 unless
# given), checking after every step what must hold; a failure prints the
# shortest sequence that still fails, as a test to paste into
# tests/walk/RouteWalkTest.cpp. Build the walk first:
#   cmake --build build --target test_walk
# usage: scripts/walk.sh STEPS [SEED]
# VEXLORA_WALK_SHRINK_BUDGET=N lets the shrink try N walks (150 unless set).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXLORA_BUILD_DIR:-$root/build}"
if [[ $# -lt 1 || ! "$1" =~ ^[0-9]+$ || ( $# -ge 2 && ! "$2" =~ ^[0-9]+$ ) ]]; then
    echo "usage: $0 STEPS [SEED]" >&2
    exit 2
fi
walk="$build/tests/test_walk"
if [[ ! -x "$walk" ]]; then
    echo "$walk is missing: cmake --build $build --target test_walk" >&2
    exit 2
fi
export VEXLORA_WALK_STEPS="$1" VEXLORA_WALK_SEED="${2:-1}"
export QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
exec bash "$root/scripts/own-display.sh" "$walk" --gtest_filter=RouteWalk.FixedSeedsFindNothing
