#!/usr/bin/env bash
# Runs scripts/check-layers.sh on small trees made here: a clean one that
# passes, and the same tree with one fault each that must fail with the
# message that names it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Appends an include of the second path to the first file.
inc() {
    mkdir -p "$(dirname "$1")"
    echo "#include \"$2\"" >>"$1"
}
drop() { rm "$1"; }
# Takes a folder out of CONTRIBUTING.md's list of the layers, or names
# another in its place.
unlist() { sed -i "/^## Layers/,/^## /s|\`$1/\`, ||" CONTRIBUTING.md; }
relist() { sed -i "/^## Layers/,/^## /s|\`$1/\`|\`$2/\`|" CONTRIBUTING.md; }

# model/ at the bottom, a line of features (stopmotion/ below motion/ below
# lipsync/), the sound engines below their service, and canvas/ above
# render/.
clean_tree() {
    mkdir -p "$1/scripts"
    cp "$root/scripts/check-layers.sh" "$1/scripts/"
    cp "$root/CONTRIBUTING.md" "$1/"
    cd "$1"
    mkdir -p model
    echo "struct Record {};" >model/Record.h
    inc geometry/Shape.h model/Record.h
    inc stopmotion/Capture.h geometry/Shape.h
    inc motion/Tracker.cpp stopmotion/Capture.h
    inc lipsync/LipSync.h motion/Tracker.h
    inc motion/Tracker.h model/Record.h
    inc audio/TSoundTrack.h model/Record.h
    inc audio/TSoundTrack.cpp TSoundTrack.h
    inc sound/SoundService.h audio/TSoundTrack.h
    inc stopmotion/Capture.cpp ../sound/SoundService.h
    inc devices/Webcam.cpp audio/TSoundTrack.h
    inc canvas/Viewer.h render/RenderTargets.h
    inc render/RenderTargets.h model/Record.h
    inc canvas/Overlay.h model/Record.h
    inc io/Reader.h model/Record.h
    inc color/Swatch.h io/Reader.h
    cd - >/dev/null
}

# name | what changes the clean tree | a line the check must print
cases=(
    "clean tree|:|layer check passed"
    "a folder including one listed after it|inc stopmotion/Commit.cpp lipsync/LipSync.h|stopmotion/Commit.cpp:1: stopmotion/ includes lipsync/LipSync.h of lipsync/, which layer 6 lists after it"
    "the same in a lower layer|inc io/Palette.cpp ../color/Swatch.h|io/Palette.cpp:1: io/ includes color/Swatch.h of color/, which layer 5 lists after it"
    "two folders including each other|inc render/ViewerPaint.cpp canvas/Viewer.h|render/ViewerPaint.cpp:1: render/ includes canvas/Viewer.h of canvas/, which layer 7 lists after it"
    "upward include|inc model/Record.h geometry/Shape.h|model/Record.h:2: model/ (layer 1) includes geometry/Shape.h of geometry/ (layer 2): a layer never includes a higher one"
    "sound engine reaching a service|inc audio/TSoundTrack.cpp sound/SoundService.h|audio/TSoundTrack.cpp:2: an engine includes sound/SoundService.h: engines depend on no service"
    "device engine reaching a service|inc devices/Webcam.cpp sound/SoundService.h|devices/Webcam.cpp:2: an engine includes sound/SoundService.h: engines depend on no service"
    "written layers leave a folder out|unlist particles|CONTRIBUTING.md's list of the layers has no particles/ in layer 6"
    "written layers name another folder|relist particles strokes|CONTRIBUTING.md's list of the layers puts strokes/ in layer 6, the table does not"
)

failures=0
for case in "${cases[@]}"; do
    IFS='|' read -r name change expected <<<"$case"
    tree="$work/${name// /-}"
    clean_tree "$tree"
    (cd "$tree" && $change)
    status=0
    output="$(bash "$tree/scripts/check-layers.sh" 2>&1)" || status=$?
    want_status=1
    [[ "$expected" == "layer check passed" ]] && want_status=0
    if [[ $status != "$want_status" || "$output" != *"$expected"* ]]; then
        echo "FAILED: $name: exit $status (want $want_status), output:"
        echo "$output" | sed 's/^/    /'
        echo "    wanted a line with: $expected"
        failures=$((failures + 1))
    fi
done
if ((failures)); then
    echo "check-layers test: $failures of ${#cases[@]} cases failed"
    exit 1
fi
echo "check-layers test passed"
