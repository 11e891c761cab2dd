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

# One nm over every library (a process each cost a second more): each line
# names its library and object, "<library>[<object>]: <symbol> <type> ...".
# The first input gives each library's rank, lowest first, and name.
upward=$(awk '
    FNR == NR { rank_of[substr($0, index($0, "=") + 1)] = FNR; name_of[FNR] = substr($0, 1, index($0, "=") - 1); next }
    {
        split($0, head, "]: "); split(head[2], fields, " ")
        library = substr(head[1], 1, index(head[1], "[") - 1)
        n++; rank[n] = rank_of[library]; object[n] = substr(head[1], length(library) + 2)
        symbol[n] = fields[1]; type[n] = fields[2]
    }
    # A symbol counts as defined in the lowest library defining it.
    type[n] != "U" && type[n] != "w" && type[n] != "v" && (!(symbol[n] in lowest) || rank[n] < lowest[symbol[n]]) {
        lowest[symbol[n]] = rank[n]; definer[symbol[n]] = object[n]
    }
    END {
        for (i = 1; i <= n; i++)
            if (type[i] == "U" && (symbol[i] in lowest) && lowest[symbol[i]] > rank[i])
                printf "%s %s needs %s, which only %s (%s) defines\n",
                    name_of[rank[i]], object[i], symbol[i], name_of[lowest[symbol[i]]], definer[symbol[i]]
    }' <(printf '%s\n' "$@") <("$nm" -A -P -g "${@#*=}") | sort -u)
if [[ -n "$upward" ]]; then
    c++filt <<<"$upward"
    echo "a library needs a symbol of one made after it (the order of scripts/check-layers.sh --table): define it beneath, or call it through an interface the lower folder declares"
    exit 1
fi
