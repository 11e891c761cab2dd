#!/usr/bin/env bash
# Fails when a folder includes a folder of a higher layer, or one written
# after it in its own layer, when an engine includes a service, when
# CONTRIBUTING.md's list of the layers names other folders than the table,
# or when the Director's header or a service header grows past 400 lines.
# The table below is the one place the layers are written down; a folder may
# include the folders before it in its own layer and every layer beneath it.
# An upward call goes through an interface that the lower folder declares
# and the higher one implements.
#
#   check-layers.sh           check every source and header
#   check-layers.sh --table   print the table, each layer's folders in order
#   check-layers.sh --layers  print the table alone, a layer's folders a line,
#                             lowest first: the build makes a library of each
#                             folder, linking only the folders before it
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Lowest first, and inside a layer each folder after the folders it
# includes, so no two folders include each other. scripts/ holds the
# precompiled header every file sees, so it stands at the bottom. The views
# stand above the services and feature folders: a service tells them what
# changed and never includes one.
layers=(
    "model scripts"
    "geometry"
    "strokes"
    "widgets"
    "brushes io assets color"
    "particles audio settings resources devices core rig sound stopmotion morphs tools fx
     motion physics lipsync project library"
    "render timeline canvas panels"
    "app fuzz tests benchmarks"
)

# The engines that read, mix, write and encode sound and pictures, and talk
# to devices, depend on no service: every file of audio/ and devices/.
engine_files='^(audio|devices)/'

failed=0
table=0
[[ "${1:-}" == "--table" ]] && table=1
if [[ "${1:-}" == "--layers" ]]; then
    for folders in "${layers[@]}"; do
        echo $folders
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

declare -A layer_of
for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do
        layer_of[$folder]=$((i + 1))
    done
done
for folder in $(printf '%s\n' "${sources[@]}" | cut -d/ -f1 | sort -u); do
    if [[ -z "${layer_of[$folder]:-}" ]]; then
        echo "$folder/: folder has no layer in scripts/check-layers.sh"
        failed=1
    fi
done

# CONTRIBUTING.md lists the layers too, a numbered entry each naming its
# folders in backticks: it must name the same folders in the same layers.
if [[ -f CONTRIBUTING.md ]]; then
    written=$(awk '
        /^## / { in_layers = ($0 == "## Layers") }
        in_layers && /^[0-9]+\. / { n = $1 + 0 }
        in_layers && !/^([0-9]+\. |   )/ { n = 0 }
        n {
            while (match($0, /`[a-z]+\/`/)) {
                print n, substr($0, RSTART + 1, RLENGTH - 3)
                $0 = substr($0, RSTART + RLENGTH)
            }
        }' CONTRIBUTING.md | sort -u)
    tabled=$(for i in "${!layers[@]}"; do
                 for folder in ${layers[$i]}; do echo "$((i + 1)) $folder"; done
             done | sort)
    while read -r layer folder; do
        echo "CONTRIBUTING.md's list of the layers has no $folder/ in layer $layer"
        failed=1
    done < <(comm -23 <(echo "$tabled") <(echo "$written") | grep .)
    while read -r layer folder; do
        echo "CONTRIBUTING.md's list of the layers puts $folder/ in layer $layer, the table does not"
        failed=1
    done < <(comm -13 <(echo "$tabled") <(echo "$written") | grep .)
fi

# One awk pass over every include line (a process per line made the check
# take minutes). An include resolves as the compiler finds it: beside the
# including file first, then from the top of the tree.
status=0
awk -v table="$table" -v engine_files="$engine_files" '
function normal(path,    parts, kept, n, k, i, s) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k == 0) return ""; k--; continue }
        kept[++k] = parts[i]
    }
    s = kept[1]
    for (i = 2; i <= k; i++) s = s "/" kept[i]
    return s
}
function is_engine(path) { return path ~ engine_files }
function folder_of(path) { return substr(path, 1, index(path, "/") - 1) }
FILENAME == "-" && FNR == 1 { part = 2 }
part < 2 && FNR == 1 { part++ }
part == 1 {  # layer number, then its folders in order
    for (i = 2; i <= NF; i++) { layer[$i] = $1; folders[++nfolders] = $i; rank[$i] = nfolders }
    next
}
part == 2 && !($0 ~ /:/) { source[$0] = 1; next }
{
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
    if (!match(rest, /"[^"]*"/)) next
    name = substr(rest, RSTART + 1, RLENGTH - 2)
    dir = file; sub(/\/[^\/]*$/, "", dir)
    path = normal(dir "/" name)
    if (!(path in source) && name !~ /^\.\.?\//) path = normal(name)
    if (index(path, "/") == 0) next
    from = folder_of(file); to = folder_of(path)
    if (!(from in layer) || !(to in layer)) next
    if (layer[to] + 0 > layer[from] + 0) {
        printf "%s:%s: %s/ (layer %s) includes %s of %s/ (layer %s): a layer never includes a higher one\n",
            file, line, from, layer[from], path, to, layer[to]
        failed = 1
    } else if (layer[to] == layer[from] && rank[to] > rank[from]) {
        printf "%s:%s: %s/ includes %s of %s/, which layer %s lists after it: a folder includes only the folders before it (its library links only theirs)\n",
            file, line, from, path, to, layer[from]
        failed = 1
    }
    if (is_engine(file) && layer[to] == layer[from] && !is_engine(path)) {
        printf "%s:%s: an engine includes %s: engines depend on no service\n", file, line, path
        failed = 1
    }
}
END {
    if (table) {
        for (i = 1; i <= nfolders; i++) {
            a = folders[i]
            if (i > 1 && layer[a] == layer[folders[i - 1]]) continue
            line = layer[a] "."
            for (j = i; j <= nfolders && layer[folders[j]] == layer[a]; j++) line = line " " folders[j] "/"
            print line
        }
    }
    exit failed
}
' <(for i in "${!layers[@]}"; do echo "$((i + 1))" ${layers[$i]}; done) \
  - < <(printf '%s\n' "${sources[@]}"
        grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${sources[@]}" || true) ||
    status=$?
(( status )) && failed=1
(( table )) && exit "$failed"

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
