#!/usr/bin/env bash
# Runs scripts/check-class-files.py on small sources written here: each case
# must pass, or fail with the line that names the file and its classes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
# name | the check's exit | a line it must print (empty: passes quietly) | files
expect() {
    local name="$1" want_status="$2" expected="$3" status=0 output
    shift 3
    output="$(python3 "$root/scripts/check-class-files.py" "$@" 2>&1)" || status=$?
    if [[ $status != "$want_status" || "$output" != *"$expected"* ]]; then
        echo "FAILED: $name: exit $status (want $want_status), output:"
        echo "$output" | sed 's/^/    /'
        echo "    wanted a line with: $expected"
        failures=$((failures + 1))
    fi
}

mkdir -p a b
cat >a/Tool.h <<'EOF'
#pragma once
namespace Shapes { struct Corner; }
class Tool : public Base {
public:
    struct Grip { int x; };
    int size() const;
};
// A small struct the header declares beside its class.
struct ToolPick {
    bool hit() const;
};
EOF
cat >b/Other.h <<'EOF'
#pragma once
class Other {
    static int count;
    void run();
};
namespace Shapes {
class Corner { public: int angle() const; };
}
EOF

cat >a/Tool.cpp <<'EOF'
#include "a/Tool.h"
// Other::run() in a comment, and "Other::run() {" in a string, are no definitions.
namespace {
struct Helper { int go(); };
int Helper::go() { return Other::count; }
} // namespace
// A helper only this file declares, outside an anonymous namespace.
struct Local { void tick(); };
void Local::tick() {}
int Tool::size() const {
    auto call = [] { Other o; o.run(); };
    return R"(Other::run() {)" == nullptr ? 0 : 1'000;
}
bool ToolPick::hit() const { return true; }
QString QObject::tr(const char*) { return {}; }
EOF
expect "its own classes, its helpers and calls of another's" 0 "" a/Tool.h b/Other.h a/Tool.cpp

cat >a/Tool.cpp <<'EOF'
#include "a/Tool.h"
int Tool::size() const { return 1; }
void Other::run() {}
EOF
expect "a member of another header's class" 1 \
    "a/Tool.cpp defines members of classes of 2 files: a/Tool.h: Tool; b/Other.h: Other" \
    a/Tool.h b/Other.h a/Tool.cpp

cat >a/Tool.cpp <<'EOF'
#include "a/Tool.h"
int Tool::size() const { return 1; }
int Other::count = 0;
EOF
expect "another's static member" 1 "a/Tool.cpp defines members of classes of 2 files" \
    a/Tool.h b/Other.h a/Tool.cpp

cat >a/Tool.cpp <<'EOF'
#include "a/Tool.h"
namespace Shapes {
int Corner::angle() const { return 90; }
}
template <typename T> int Tool::Grip::at() const { return x; }
EOF
expect "a namespaced class and a nested one" 1 "b/Other.h: Shapes::Corner" \
    a/Tool.h b/Other.h a/Tool.cpp

cat >b/Corner.cpp <<'EOF'
#include "b/Other.h"
int Shapes::Corner::angle() const { return 90; }
EOF
expect "a namespaced class named in full" 0 "" b/Other.h b/Corner.cpp

# A class of a/ with a member defined in b/: when b/ stands beneath the
# caller the linker finds it, so only this check sees it.
cat >b/Grips.cpp <<'EOF'
#include "a/Tool.h"
bool ToolPick::hit() const { return false; }
EOF
expect "a member defined outside its header's folder" 1 \
    "b/Grips.cpp:2: defines members of ToolPick, whose header a/Tool.h stands in a/" \
    a/Tool.h b/Grips.cpp
mkdir -p a/inner
mv b/Grips.cpp a/inner/Grips.cpp
expect "a member defined in a folder inside its header's" 0 "" a/Tool.h a/inner/Grips.cpp

if ((failures)); then
    echo "check-class-files-test: $failures cases failed"
    exit 1
fi
echo "check-class-files-test: all cases pass"
