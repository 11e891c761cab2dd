#!/usr/bin/env bash
# Fails when a folder includes a folder of a higher layer, or when the
# Director's header or a service header grows past 400 lines. The table below is
# the one place the layers are written down; a folder may include its own
# layer and every layer beneath it. An upward call goes through an interface
# that the lower layer declares and the higher one implements.
#
#   check-layers.sh           check every source and header
#   check-layers.sh --table   print the table
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Lowest first. scripts/ holds the precompiled header every file sees, so it
# stands at the bottom. The views stand above the services and feature
# folders: a service tells them what changed and never includes one.
layers=(
    "model scripts"
    "geometry"
    "strokes"
    "widgets"
    "brushes assets io color"
    "core project tools rig fx particles physics sound stopmotion devices motion morphs
     lipsync library settings resources"
    "canvas render timeline panels"
    "app tests benchmarks fuzz"
)

declare -A layer_of
for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do
        layer_of[$folder]=$((i + 1))
    done
done

if [[ "${1:-}" == "--table" ]]; then
    for i in "${!layers[@]}"; do
        echo "$((i + 1)). $(echo ${layers[$i]} | sed 's/\([^ ]*\)/\1\//g')"
    done
    exit 0
fi

cd "$root"
# Every source and header git knows or would add, so build folders never
# count; outside a git checkout, every one but those under build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
                           grep / | sort -u)
else
    mapfile -t sources < <(find . -mindepth 2 -type f \( -name '*.cpp' -o -name '*.h' \) \
                               -not -path './build*' -not -path './.*' | sed 's|^\./||' | sort)
fi

failed=0
for folder in $(printf '%s\n' "${sources[@]}" | cut -d/ -f1 | sort -u); do
    if [[ -z "${layer_of[$folder]:-}" ]]; then
        echo "$folder/: folder has no layer in scripts/check-layers.sh"
        failed=1
    fi
done

while IFS=: read -r file line text; do
    from="${file%%/*}"
    # Matched in bash: a process per include line made the check take minutes.
    [[ "$text" =~ \"([^\"]*)\" ]] || continue
    target="${BASH_REMATCH[1]}"
    to="${target%%/*}"
    [[ -n "${layer_of[$from]:-}" && -n "${layer_of[$to]:-}" ]] || continue
    if (( layer_of[$to] > layer_of[$from] )); then
        echo "$file:$line: $from/ (layer ${layer_of[$from]}) includes $target of $to/ (layer ${layer_of[$to]}): a layer never includes a higher one"
        failed=1
    fi
done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "${sources[@]}")

# The Director stays a small hub and each of its services a small class: a
# theme that outgrows its header becomes a service of its own.
max_hub_lines=400
for header in core/Director.h core/Hub.h $(printf '%s\n' "${sources[@]}" | grep -E 'Service\.h$' || true); do
    [[ -f "$header" ]] || continue
    lines=$(wc -l <"$header")
    if (( lines > max_hub_lines )); then
        echo "$header: $lines lines, over $max_hub_lines: split the service along its themes"
        failed=1
    fi
done

# Only files that use the Director's signals, slots or scene-wide commands
# include it; the rest include core/Hub.h, so a new signal rebuilds few files.
max_director_includers=60
director_includers=$(grep -lE '^#include "core/Director\.h"' "${sources[@]}" | grep -vcE '^(tests|benchmarks|fuzz)/' || true)
if (( director_includers >= max_director_includers )); then
    echo "core/Director.h: included by $director_includers program files (at most $((max_director_includers - 1))): include core/Hub.h and the service headers"
    failed=1
fi

if (( failed )); then
    echo "layer check failed: see the table in scripts/check-layers.sh"
    exit 1
fi
echo "layer check passed"
