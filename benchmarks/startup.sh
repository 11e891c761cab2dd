#!/usr/bin/env bash
# Start-up at rest: starts the program and a minimal program with one
# QOpenGLWidget (same window size, same requested samples) several times,
# interleaved, under one Xvfb display with Mesa's software renderer, and prints
# the medians of the time to the first shown window and of the resident memory
# 4 s later, with the program's ratios to the minimal one.
#
#   bash benchmarks/startup.sh [runs] [project.vxproj]    (default 7 runs)
#
# With a project the program opens it at start (its window is then titled
# after it). VEXLORA_BUILD_DIR names another build folder than build/;
# VEXLORA_BUILD_JOBS limits the build's jobs (default 3).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXLORA_BUILD_DIR:-$root/build}"
runs="${1:-7}"
project="${2:-}"

if [[ -z "${VEXLORA_STARTUP_DISPLAY:-}" ]]; then
    nice -n 10 cmake --build "$build" --parallel "${VEXLORA_BUILD_JOBS:-3}" \
        --target vexlora minimal_gl_window vexlora_startup_probe >/dev/null
    exec env VEXLORA_STARTUP_DISPLAY=1 xvfb-run -a -s "-screen 0 1920x1080x24" \
        bash "${BASH_SOURCE[0]}" "$@"
fi

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb

probe="$build/benchmarks/vexlora_startup_probe"
program=("$build/vexlora")
title="Vexlora - Untitled"
if [[ -n "$project" ]]; then
    program+=("$(realpath "$project")")
    title="Vexlora - $(basename "$project" | cut -d. -f1)"
fi

# One start of each before measuring, so that both find the same warm caches.
"$probe" "$title" 0 "${program[@]}" >/dev/null
"$probe" "Minimal GL window" 0 "$build/benchmarks/minimal_gl_window" >/dev/null
for ((run = 0; run < runs; ++run)); do
    "$probe" "$title" 4000 "${program[@]}" >>"$home/program"
    "$probe" "Minimal GL window" 4000 "$build/benchmarks/minimal_gl_window" >>"$home/minimal"
done

# The median of one field of a results file.
median() {
    sed -n "s/.*$2=\([0-9]*\).*/\1/p" "$1" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

printf '%-28s %12s %12s %8s\n' "median of $runs runs" vexlora minimal ratio
for field in shown_ms rss_kb anon_kb; do
    ours="$(median "$home/program" "$field")"
    theirs="$(median "$home/minimal" "$field")"
    printf '%-28s %12s %12s %8.2f\n' "$field" "$ours" "$theirs" \
        "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print (b > 0) ? a / b : 0 }')"
done
