#!/usr/bin/env bash
# Start-up at rest: starts the program and a minimal program with one
# QOpenGLWidget (same window size, same requested samples) several times,
# interleaved, under one Xvfb display with Mesa's software renderer, and prints
# the medians of the time to the first shown window and of the resident memory
# 4 s later, with the program's ratios to the minimal one.
#
#   bash benchmarks/startup.sh [runs] [project.vxproj [baseline.vxproj]]
#
# With a project the program also opens it at start (its window is then
# titled after it), in runs of their own interleaved with the others, and the
# growth of resident memory over the empty scene is printed for it and for
# the baseline project. A baseline holding the project's first frames tells
# what opening costs with the project's size from what showing any drawn scene
# costs (benchmarks write both: see BM_OpenedSceneHeap). VEXLORA_BUILD_DIR
# names another build folder than build/; VEXLORA_BUILD_JOBS limits the
# build's jobs (default 3).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VEXLORA_BUILD_DIR:-$root/build}"
runs="${1:-7}"
projects=("${@:2}")

if [[ -z "${VEXLORA_STARTUP_DISPLAY:-}" ]]; then
    nice -n 10 cmake --build "$build" --parallel "${VEXLORA_BUILD_JOBS:-3}" \
        --target vexlora minimal_gl_window vexlora_startup_probe >/dev/null
    exec env VEXLORA_STARTUP_DISPLAY=1 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
        bash "${BASH_SOURCE[0]}" "$@"
fi

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb

probe="$build/benchmarks/vexlora_startup_probe"
# One results file per subject: the minimal program, the empty scene, then
# each project.
measure() {
    local file="$1" title="$2" delay="$3"
    shift 3
    "$probe" "$title" "$delay" "$@" >>"$home/$file"
}
titleOf() { echo "Vexlora - $(basename "$1" | cut -d. -f1)"; }

# One start of each before measuring, so that all find the same warm caches.
measure warm "Minimal GL window" 0 "$build/benchmarks/minimal_gl_window"
measure warm "Vexlora - Untitled" 0 "$build/vexlora"
for project in "${projects[@]}"; do
    measure warm "$(titleOf "$project")" 0 "$build/vexlora" "$(realpath "$project")"
done
for ((run = 0; run < runs; ++run)); do
    measure minimal "Minimal GL window" 4000 "$build/benchmarks/minimal_gl_window"
    measure empty "Vexlora - Untitled" 4000 "$build/vexlora"
    for index in "${!projects[@]}"; do
        project="${projects[$index]}"
        measure "project$index" "$(titleOf "$project")" 4000 "$build/vexlora" "$(realpath "$project")"
    done
done

# The median of one field of a results file.
median() {
    sed -n "s/.*$2=\([0-9]*\).*/\1/p" "$1" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The program as the first project shows it, or the empty scene.
main=empty
[[ ${#projects[@]} -gt 0 ]] && main=project0
printf '%-28s %12s %12s %8s\n' "median of $runs runs" vexlora minimal ratio
for field in shown_ms rss_kb anon_kb; do
    ours="$(median "$home/$main" "$field")"
    theirs="$(median "$home/minimal" "$field")"
    printf '%-28s %12s %12s %8.2f\n' "$field" "$ours" "$theirs" \
        "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print (b > 0) ? a / b : 0 }')"
done
if [[ ${#projects[@]} -gt 0 ]]; then
    printf '\nresident growth over the empty scene (median rss_kb %s)\n' \
        "$(median "$home/empty" rss_kb)"
    for index in "${!projects[@]}"; do
        printf '%-40s %+10.0f kB\n' "$(basename "${projects[$index]}")" \
            "$(awk -v a="$(median "$home/project$index" rss_kb)" \
                -v b="$(median "$home/empty" rss_kb)" 'BEGIN { print a - b }')"
    done
fi
