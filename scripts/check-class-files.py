#!/usr/bin/env python3
"""Fails when a source file defines members of classes declared in more than
one header, or members of a class whose header stands in another folder:
each class's members live in its own files, in its header's folder (the
area folder, whose library the linker holds to its place in the layers).

A member counts where the file defines it at namespace scope
(`Class::method(...) {`, `Type Class::value = ...;`). A nested class's
members count as its outer class's, and classes that a header declares
together (a class and its small helper structs) count as one. A class whose
body only a source file holds (in an anonymous namespace or not) is that
file's own helper: no other file can define its members, so it never counts.

    check-class-files.py            check every source git knows
    check-class-files.py FILE...    check these sources, declared among
                                    these files alone (the check's tests)
    --cache=PATH                    keep what each file declares and defines
                                    in PATH, read again only for files that
                                    changed (the build's own run)
"""
import json
import os
import re
import subprocess
import sys

IDENT = r"[A-Za-z_]\w*"
TEMPLATE_ARGS = r"(?:<[^<>;{}]*(?:<[^<>;{}]*>[^<>;{}]*)*>)?"
# The qualified name a definition's head gives: `A::B::name` or
# `A<T>::operator==`, with the name at its end.
QUALIFIED = re.compile(
    rf"((?:{IDENT}{TEMPLATE_ARGS}\s*::\s*)+)(~?{IDENT}|operator\s*(?:\(\)|\[\]|[^\s(\w]+|\w[\w\s:*&<>]*?))\s*(\(|=|\{{|;|$)"
)
CLASS_HEAD = re.compile(rf"(?:^|[\s;])(?:class|struct|union)\s+(?:\w+\s+)*?({IDENT})\s*(?:final\s*)?(?::[^:]|$)")
NAMESPACE_HEAD = re.compile(rf"^\s*(?:inline\s+)?namespace\b\s*({IDENT}(?:\s*::\s*{IDENT})*)?\s*$")


# Comments, raw strings, string and character literals and preprocessor
# lines (with their continuations), in the order a compiler reads them. A
# digit separator (1'000) is no character literal.
TOKENS = re.compile(
    r"//[^\n]*"
    r"|/\*.*?(?:\*/|\Z)"
    r'|(?<![\w])(?:u8|u|U|L)?R"(?P<delim>[^()\\\s]{0,16})\(.*?(?:\)(?P=delim)"|\Z)'
    r'|"(?:[^"\\\n]|\\.)*"?'
    r"|(?<![\w'])'(?:[^'\\\n]|\\.)*'?"
    r"|^[ \t]*#(?:[^\n]|\\\n)*",
    re.S | re.M,
)


def strip(text):
    """The text with comments, literals and preprocessor lines blanked,
    keeping every line's place."""
    def blank(match):
        token = match.group(0)
        keep = '""' if token[:1] in "\"uUL" or token[:2] == "R\"" else ""
        return keep + "\n" * token.count("\n")
    return TOKENS.sub(blank, text)


def scopes(text):
    """Yields (kind, head, offset, namespace) for every statement head at
    namespace scope: kind is "{" for a head that opens a brace, ";" for one
    ending a statement; namespace is the enclosing named namespaces, joined
    by "::". Heads inside an anonymous namespace are left out."""
    stack = []  # a namespace's name, "" for an anonymous one, None for any other brace
    head_start = 0
    depth = 0
    for match in re.finditer(r"[{};]", text):
        i = match.start()
        c = text[i]
        if depth:
            # Inside a class, function or initialiser body: only its end counts.
            depth += {"{": 1, "}": -1, ";": 0}[c]
            if not depth:
                stack.pop()
                head_start = i + 1
            continue
        named = all(kind for kind in stack)
        if c == "{":
            head = text[head_start:i]
            ns = NAMESPACE_HEAD.match(head)
            if ns is not None:
                stack.append(re.sub(r"\s", "", ns.group(1) or ""))
            elif re.fullmatch(r'\s*extern\s*""\s*', head):
                stack.append("extern")
            else:
                if named:
                    yield "{", head, i, "::".join(k for k in stack if k != "extern")
                stack.append(None)
                depth = 1
            head_start = i + 1
        elif c == "}":
            if stack:
                stack.pop()
            head_start = i + 1
        else:
            if named:
                yield ";", text[head_start:i], i, "::".join(k for k in stack if k != "extern")
            head_start = i + 1


def declared_classes(text):
    """The classes and structs a file declares with their bodies, outside an
    anonymous namespace, each named with its namespaces (`ns::Name`)."""
    names = set()
    for kind, head, _, namespace in scopes(text):
        if kind != "{":
            continue
        match = CLASS_HEAD.search(head)
        if match and "(" not in head[: match.start(1)]:
            names.add(f"{namespace}::{match.group(1)}" if namespace else match.group(1))
    return names


def namespaces(text):
    return set(re.findall(rf"\bnamespace\s+({IDENT})", text))


def defined_classes(text, namespace_names):
    """{class: first offset} for the classes whose members the file defines,
    each named with its namespaces as `declared_classes` names it."""
    found = {}
    for kind, head, offset, namespace in scopes(text):
        head = re.sub(r"^\s*template\s*<[^{};]*?>\s*(?=\w)", "", head.strip())
        if not head or re.match(r"(using|typedef|friend|class|struct|enum|union|namespace|template)\b", head):
            continue
        # The declarator before an initialiser is what is defined.
        declarator = head
        if kind == ";":
            declarator = re.split(r"(?<![=!<>])=(?!=)", head, 1)[0]
            if "(" not in declarator and not re.search(r"::\s*~?\w+\s*(\[[^]]*\]\s*)*(\{|$)", declarator):
                continue
        match = QUALIFIED.search(declarator)
        if not match:
            continue
        parts = [re.sub(r"<.*", "", p).strip() for p in match.group(1).split("::") if p.strip()]
        path = [namespace] if namespace else []
        while parts and parts[0] in namespace_names:
            path.append(parts.pop(0))
        if not parts or "std" in path:
            continue
        found.setdefault("::".join(path + [parts[0]]), offset)
    return found


def main(argv):
    cache_path = None
    if argv and argv[0].startswith("--cache="):
        cache_path = argv[0][len("--cache="):]
        argv = argv[1:]
    if argv:
        sources = [p for p in argv if p.endswith(".cpp")]
        declaring = argv
    else:
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        os.chdir(root)
        listed = subprocess.run(
            ["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", "*.cpp", "*.h"],
            check=True, capture_output=True, text=True,
        ).stdout.split()
        declaring = sorted(p for p in listed if "/" in p)
        sources = [p for p in declaring if p.endswith(".cpp")]

    # Per file: its stamp, the classes it declares, its namespaces and, for
    # a source, the classes whose members it defines (name, line), which
    # depend on every file's namespaces too.
    cache = {}
    if cache_path and os.path.exists(cache_path):
        try:
            with open(cache_path, encoding="utf-8") as f:
                cache = json.load(f)
        except (OSError, ValueError):
            cache = {}
    texts = {}
    files = {}
    for path in declaring:
        st = os.stat(path)
        stamp = [st.st_mtime_ns, st.st_size]
        entry = cache.get(path)
        if not entry or entry.get("stamp") != stamp:
            with open(path, encoding="utf-8", errors="replace") as f:
                texts[path] = strip(f.read())
            entry = {"stamp": stamp, "declared": sorted(declared_classes(texts[path])),
                     "namespaces": sorted(namespaces(texts[path]))}
        files[path] = entry
    namespace_names = set()
    for entry in files.values():
        namespace_names.update(entry["namespaces"])
    namespaces_key = " ".join(sorted(namespace_names))
    for path in sources:
        entry = files[path]
        if entry.get("defined_for") != namespaces_key:
            if path not in texts:
                with open(path, encoding="utf-8", errors="replace") as f:
                    texts[path] = strip(f.read())
            text = texts[path]
            entry["defined"] = [[name, text.count("\n", 0, offset) + 1]
                                for name, offset in defined_classes(text, namespace_names).items()]
            entry["defined_for"] = namespaces_key
    if cache_path:
        with open(cache_path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(files, f)
        os.replace(cache_path + ".tmp", cache_path)
    # A class declared in a header belongs to that header; one declared in
    # several (a fixture's and the program's) to each.
    homes = {}
    for path, entry in files.items():
        if path.endswith(".h"):
            for name in entry["declared"]:
                homes.setdefault(name, set()).add(path)

    def area_of(path):
        return path.split("/", 1)[0]

    def home_of(name, own):
        # The innermost declaration the name reaches: `ns::Name`, then `Name`.
        parts = name.split("::")
        for start in range(len(parts)):
            candidate = "::".join(parts[start:])
            if candidate in own:
                return None
            if candidate in homes:
                return homes[candidate]
        return None

    failed = 0
    for path in sources:
        own = set(files[path]["declared"])
        defined = []
        for name, line in files[path]["defined"]:
            home = home_of(name, own)
            # None: the file's own helper, or a class the program does not
            # declare (Qt's, a library's).
            if home:
                defined.append((line, name, home))
        # A class declared in several headers (a test's stand-in and the
        # program's) belongs with the others the file defines where it can,
        # else with the one in the file's own folder.
        single = {next(iter(home)) for _, _, home in defined if len(home) == 1}
        groups = {}
        for line, name, home in defined:
            shared = sorted(home & single) or sorted(
                home, key=lambda h: (os.path.dirname(h) != os.path.dirname(path), h))
            groups.setdefault(shared[0], []).append((line, name))
        abroad = sorted(
            (line, name, sorted(home)[0]) for line, name, home in defined
            if not any(area_of(h) == area_of(path) for h in home))
        for line, name, home in abroad:
            print(f"{path}:{line}: defines members of {name}, whose header {home} "
                  f"stands in {area_of(home)}/: define them in {area_of(home)}/, or move the class")
        if len(groups) > 1 or abroad:
            failed += 1
        if len(groups) > 1:
            listing = "; ".join(
                f"{home}: " + ", ".join(name for _, name in sorted(names))
                for home, names in sorted(groups.items(), key=lambda g: min(g[1]))
            )
            print(f"{path} defines members of classes of {len(groups)} files: {listing}")
    if failed:
        print(f"{failed} sources define members of classes declared apart or elsewhere: "
              "move each member to its class's files")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
