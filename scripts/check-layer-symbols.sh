#!/usr/bin/env bash
# Fails when an area's library needs a symbol that no library made before it
# (or itself) defines but a later one does: a call upward that the include
# check cannot see (a function of a higher folder called through a bare
# declaration, a member of a lower folder's class defined in a higher
# folder). The build runs it on the area libraries once they are made,
# before it links the program, in the order it makes them: lowest first.
#
#   check-layer-symbols.sh <nm> <name>=<library> <name>=<library> ...
set -euo pipefail
nm="$1"
shift

# "<rank> <name> <object> <symbol> <type>" for every external symbol, defined
# or not.
listing() {
    local rank=0 entry
    for entry in "$@"; do
        rank=$((rank + 1))
        "$nm" -A -P -g "${entry#*=}" |
            sed -E "s|^[^[]*\[([^]]*)\]: |$rank ${entry%%=*} \1 |"
    done
}

# A symbol's lowest defining library, then each use beneath that library
# with nothing of its own or below defining it.
upward=$(listing "$@" | awk '
    { rank[NR] = $1; name[NR] = $2; object[NR] = $3; symbol[NR] = $4; type[NR] = $5 }
    $5 != "U" && $5 != "w" && $5 != "v" && (!($4 in lowest) || $1 < lowest[$4]) {
        lowest[$4] = $1; definer[$4] = $2 " (" $3 ")"
    }
    END {
        for (i = 1; i <= NR; i++)
            if (type[i] == "U" && (symbol[i] in lowest) && lowest[symbol[i]] > rank[i])
                printf "%s %s needs %s, which only %s defines\n",
                    name[i], object[i], symbol[i], definer[symbol[i]]
    }' | sort -u)
if [[ -n "$upward" ]]; then
    c++filt <<<"$upward"
    echo "a library needs a symbol of one made after it (the order of scripts/check-layers.sh --table): define it beneath, or call it through an interface the lower folder declares"
    exit 1
fi
