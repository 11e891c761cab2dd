#!/usr/bin/env bash
# Fails when a layer's library needs a symbol that no library of its own
# layer or beneath defines but a higher layer's does: a call upward that the
# include check cannot see (a member of a lower folder's class defined in a
# higher folder, say). The build runs it on the layer libraries once they are
# made, before it links the program.
#
#   check-layer-symbols.sh <nm> <layer 1 library> <layer 2 library> ...
set -euo pipefail
nm="$1"
shift

# "<layer> <object> <symbol> <type>" for every external symbol, defined or not.
listing() {
    local layer=0 archive
    for archive in "$@"; do
        layer=$((layer + 1))
        "$nm" -A -P -g "$archive" | sed -E "s/^[^[]*\[([^]]*)\]: /$layer \1 /"
    done
}

# A symbol's lowest defining layer, then each use beneath that layer with
# nothing of its own layer or below defining it.
upward=$(listing "$@" | awk '
    { layer[NR] = $1; object[NR] = $2; symbol[NR] = $3; type[NR] = $4 }
    $4 != "U" && $4 != "w" && $4 != "v" && (!($3 in lowest) || $1 < lowest[$3]) {
        lowest[$3] = $1; definer[$3] = $2
    }
    END {
        for (i = 1; i <= NR; i++)
            if (type[i] == "U" && (symbol[i] in lowest) && lowest[symbol[i]] > layer[i])
                printf "layer %s %s needs %s, which only layer %s defines (%s)\n",
                    layer[i], object[i], symbol[i], lowest[symbol[i]], definer[symbol[i]]
    }' | sort -u)
if [[ -n "$upward" ]]; then
    c++filt <<<"$upward"
    echo "a layer's library needs a symbol of a higher layer: define it beneath, or call it through an interface the lower layer declares"
    exit 1
fi
