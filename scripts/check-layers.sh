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

# Inside the services layer, a folder sits below the folders that include it.
# These pairs still include each other, with the include lines each way at the
# time they were written down; a new pair fails the check, and so does a pair
# that no longer includes each other, so the list stays true. Break a pair
# with an interface the lower folder declares (as FigureBuildServices does).
services_layer=6
known_pairs=(
    "core fx" "core library" "core lipsync" "core morphs" "core motion" "core physics"
    "core project" "core rig" "core settings" "core sound" "core stopmotion" "core tools"
)
# The engines that read, mix, write and encode sound and pictures, and talk
# to devices, depend on no service: every file of devices/, and sound/'s files
# but the sound service's own.
is_engine_file() {
    case "$1" in
    devices/*) return 0 ;;
    sound/SoundService* | sound/SoundClipPreview.* | sound/SoundClipSelection.*) return 1 ;;
    sound/*) return 0 ;;
    esac
    return 1
}

declare -A edge
failed=0
table=0
[[ "${1:-}" == "--table" ]] && table=1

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
    if (( layer_of[$from] == services_layer && layer_of[$to] == services_layer )) &&
        [[ "$from" != "$to" ]]; then
        edge["$from $to"]=$((${edge["$from $to"]:-0} + 1))
        if is_engine_file "$file" && ! is_engine_file "$target"; then
            echo "$file:$line: an engine includes $target: engines depend on no service"
            failed=1
        fi
    fi
done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "${sources[@]}")

# The services layer's order: a folder stands above every folder it reaches
# through includes, so sorting by how many folders each reaches outside its
# own group puts the lowest first. Folders that reach each other form one row.
# core/ holds the hub, which owns every service while each reaches the others
# through it, and the scene's own services: it stands apart from the order.
services=(${layers[$((services_layer - 1))]})
hub_folder=core
declare -A reach
for a in "${services[@]}"; do
    for b in "${services[@]}"; do
        [[ "$a" == "$hub_folder" || "$b" == "$hub_folder" ]] && continue
        [[ -n "${edge["$a $b"]:-}" ]] && reach["$a $b"]=1
    done
done
for k in "${services[@]}"; do
    for a in "${services[@]}"; do
        [[ -n "${reach["$a $k"]:-}" ]] || continue
        for b in "${services[@]}"; do
            [[ -n "${reach["$k $b"]:-}" ]] && reach["$a $b"]=1
        done
    done
done
declare -A row_of below
for a in "${services[@]}"; do
    [[ "$a" == "$hub_folder" ]] && continue
    row=""
    count=0
    for b in "${services[@]}"; do
        [[ "$b" == "$hub_folder" ]] && continue
        if [[ "$a" == "$b" || ( -n "${reach["$a $b"]:-}" && -n "${reach["$b $a"]:-}" ) ]]; then
            row+="$b/ "
        elif [[ -n "${reach["$a $b"]:-}" ]]; then
            count=$((count + 1))
        fi
    done
    row_of[$a]="${row% }"
    below[$a]=$count
done
pairs=()
for a in "${services[@]}"; do
    for b in "${services[@]}"; do
        [[ "$a" < "$b" && -n "${edge["$a $b"]:-}" && -n "${edge["$b $a"]:-}" ]] &&
            pairs+=("$a $b")
    done
done
for pair in "${pairs[@]}"; do
    [[ " ${known_pairs[*]/%/,} " == *" $pair,"* ]] && continue
    read -r a b <<<"$pair"
    echo "$a/ and $b/ now include each other (${edge["$a $b"]} and ${edge["$b $a"]} lines): the lower one declares an interface the higher one implements"
    failed=1
done
for pair in "${known_pairs[@]}"; do
    [[ " ${pairs[*]/%/,} " == *" $pair,"* ]] && continue
    echo "${pair/ /\/ and }/ no longer include each other: take the pair off known_pairs in scripts/check-layers.sh"
    failed=1
done

if (( table )); then
    for i in "${!layers[@]}"; do
        echo "$((i + 1)). $(echo ${layers[$i]} | sed 's/\([^ ]*\)/\1\//g')"
        (( i + 1 == services_layer )) || continue
        echo "   $hub_folder/ is the hub and the scene's services; the others in order, lowest first"
        echo "   (a row's folders reach each other):"
        for a in "${!row_of[@]}"; do
            echo "${below[$a]} ${row_of[$a]}"
        done | sort -u | sort -s -n -k1,1 | awk '{ $1 = ""; printf "   %d.%s\n", ++n, $0 }'
        echo "   folder pairs that include each other (include lines each way):"
        for pair in "${pairs[@]}"; do
            read -r a b <<<"$pair"
            echo "     $a/ $b/ (${edge["$a $b"]}, ${edge["$b $a"]})"
        done
    done
    exit "$failed"
fi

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
