#!/usr/bin/env bash
# Runs scripts/check-layer-symbols.sh on small area libraries built here:
# each case must pass, or fail with the line that names the upward call.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# An area library of the given sources, each "<object>:<C++ source>".
library() {
    local archive="$1" entry
    shift
    rm -f "$archive"
    for entry in "$@"; do
        echo "${entry#*:}" >"${entry%%:*}.cpp"
        c++ -c "${entry%%:*}.cpp" -o "${entry%%:*}.o"
        ar qc "$archive" "${entry%%:*}.o"
    done
}

failures=0
# name | the check's exit | a line it must print (empty: passes quietly)
expect() {
    local name="$1" want_status="$2" expected="$3" status=0 output
    output="$(bash "$root/scripts/check-layer-symbols.sh" nm model/=model.a core/=core.a fx/=fx.a 2>&1)" ||
        status=$?
    if [[ $status != "$want_status" || "$output" != *"$expected"* ]]; then
        echo "FAILED: $name: exit $status (want $want_status), output:"
        echo "$output" | sed 's/^/    /'
        echo "    wanted a line with: $expected"
        failures=$((failures + 1))
    fi
}

library model.a "base:int base() { return 1; }" "outside:#include <cstdlib>
int roll() { return std::rand(); }"
library core.a "middle:int base(); int middle() { return base() + 1; }"
library fx.a "top:int middle(); int top() { return middle() + 1; }"
expect "calls downward and outside" 0 ""

library model.a "base:int top(); int base() { return top(); }"
expect "a call upward" 1 "model/ base.o needs top(), which only fx/ (top.o) defines"

library model.a "base:int shared(); int base() { return shared(); }" \
    "own:int shared() { return 2; }"
library fx.a "top:int shared() { return 3; } int middle(); int top() { return middle(); }"
expect "a symbol its own layer defines too" 0 ""

if ((failures)); then
    echo "check-layer-symbols test: $failures cases failed"
    exit 1
fi
echo "check-layer-symbols test passed"
