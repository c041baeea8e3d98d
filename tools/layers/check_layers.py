#!/usr/bin/env python3
"""Checks that the folders under src/ keep their layering (docs/ARCHITECTURE.md).

Three checks, each an error line on failure:
- every #include "folder/..." line under src/ names its own folder or a
  folder of a lower layer;
- the folders each library links in the top CMakeLists.txt
  (zin_engine_folder / zin_ui_folder lines) are exactly the folders its code
  includes, so the link lists keep the same layering;
- with --lib NAME=PATH for the built static libraries, no library calls a
  function that only a library of a higher layer, or one it does not link,
  defines (read with nm).

A folder may include itself and folders of a lower layer. Peers on one layer
may include each other as long as their includes form no circle; model,
params and perception are the one layer allowed to form a circle (the store
owns its typer). Every <folder>/ui and view/ui stand above the engine, and
app above them all. Prints each include that breaks the rule and exits 1;
exits 0 when the tree keeps it.

    tools/layers/check_layers.py [SRC_DIR] [--lib NAME=PATH ...]
"""
import os
import re
import subprocess
import sys

# Lowest first; folders on one line are peers.
LAYERS = [
    ["model", "params", "perception"],
    ["geometry"],
    ["orbitals", "crystal"],
    ["formats"],
    ["terms"],
    ["pisystem"],
    ["compute"],
    ["analysis", "confsearch", "builder", "qm"],
    ["ui", "resources"],  # every <folder>/ui, view/ui and the icons
    ["app"],
]
CIRCLE_ALLOWED = {"model", "params", "perception"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit_of(parts):
    """The layering unit (folder or folder/ui) of a path below src/, given as its parts."""
    if not parts:
        return None
    if len(parts) > 2 and parts[1] == "ui":
        return parts[0] + "/ui"
    return parts[0]


def rank_of(unit):
    if unit.endswith("/ui"):
        unit = "ui"
    for i, layer in enumerate(LAYERS):
        if unit in layer:
            return i
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    libs = {}
    rest = []
    i = 0
    while i < len(args):
        if args[i] == "--lib" and i + 1 < len(args):
            name, _, path = args[i + 1].partition("=")
            libs[name] = path
            i += 2
        else:
            rest.append(args[i])
            i += 1
    src = rest[0] if rest else os.path.join(here, "..", "..", "src")
    src = os.path.abspath(src)
    included = {}
    folders = {d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))}
    errors = []
    peer_edges = {}
    for d, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(d, f)
            rel = os.path.relpath(path, src).split(os.sep)
            source = unit_of(rel)
            with open(path, encoding="utf-8", errors="replace") as fh:
                for lineno, line in enumerate(fh, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target_parts = m.group(1).split("/")
                    if len(target_parts) < 2 or target_parts[0] not in folders:
                        continue
                    target = unit_of(target_parts)
                    if target == source:
                        continue
                    included.setdefault(source, set()).add(target)
                    where = "%s:%d: %s" % (os.path.relpath(path, os.path.dirname(src)),
                                           lineno, m.group(1))
                    rs, rt = rank_of(source), rank_of(target)
                    if rs is None or rt is None:
                        errors.append("%s: folder not in the layering" % where)
                    elif rt > rs:
                        errors.append("%s: %s may not include the higher %s" % (where, source, target))
                    elif rt == rs and not (source in CIRCLE_ALLOWED and target in CIRCLE_ALLOWED):
                        peer_edges.setdefault(source, {}).setdefault(target, where)
    # Peers may lean on each other only one way round: look for circles.
    state = {}

    def visit(node, stack):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(peer_edges.get(node, {})):
            if state.get(nxt) == 1:
                loop = stack[stack.index(nxt):] + [nxt]
                errors.append("circle between peers: %s (%s)" % (
                    " -> ".join(loop),
                    "; ".join(peer_edges[a][b] for a, b in zip(loop, loop[1:]))))
            elif nxt not in state:
                visit(nxt, stack)
        stack.pop()
        state[node] = 2

    for node in sorted(peer_edges):
        if node not in state:
            visit(node, [])
    linked = check_link_lists(os.path.join(os.path.dirname(src), "CMakeLists.txt"),
                              included, errors)
    if libs:
        check_symbols(libs, linked, errors)
    for e in errors:
        print(e)
    if errors:
        print("layering: %d breach(es) of the layering" % len(errors))
        return 1
    print("layering: every include keeps the layering")
    return 0


LINE = re.compile(r"^\s*zin_(engine|ui)_folder\(\s*(\w+)([^)]*)\)", re.M)


def check_link_lists(cmake, included, errors):
    """The folders each library links, as units; compared with its includes."""
    linked = {}
    if not os.path.exists(cmake):
        errors.append("%s: not found" % cmake)
        return linked
    with open(cmake, encoding="utf-8") as fh:
        text = fh.read()
    for kind, name, deps in LINE.findall(text):
        unit = name if kind == "engine" else name + "/ui"
        names = set()
        for d in deps.split():
            names.add(d[:-3] + "/ui" if d.endswith("_ui") else d)
        own = os.path.join(os.path.dirname(cmake), "src", name)
        if kind == "ui" and os.path.isdir(own) and any(f.endswith(".cpp") for f in os.listdir(own)):
            names.add(name)  # zin_ui_folder links the folder's own engine library
        names.discard(unit)
        linked[unit] = names
        for d in sorted(names):
            rs, rt = rank_of(unit), rank_of(d)
            if rs is None or rt is None or rt > rs:
                errors.append("CMakeLists.txt: %s links %s, which is not below it" % (unit, d))
        inc = included.get(unit, set())
        for d in sorted(inc - names):
            errors.append("CMakeLists.txt: %s includes %s but does not link it" % (unit, d))
        extra = names - inc
        if kind == "ui":
            extra.discard(name)
        for d in sorted(extra):
            errors.append("CMakeLists.txt: %s links %s but includes nothing of it" % (unit, d))
    return linked


def strong_symbols(path):
    """The symbols a static library defines (strong only) and needs."""
    out = subprocess.run(["nm", "-P", "-g", path], capture_output=True, text=True, check=True).stdout
    defined, needed = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or line.endswith(":"):
            continue
        sym, kind = parts[0], parts[1]
        if kind == "U":
            needed.add(sym)
        elif kind in "TDBRCGS":
            defined.add(sym)
    return defined, needed - defined


def check_symbols(libs, linked, errors):
    defs, needs = {}, {}
    for name, path in libs.items():
        defs[name], needs[name] = strong_symbols(path)
    owner = {}
    for name, syms in defs.items():
        for s in syms:
            owner.setdefault(s, name)

    def closure(unit):
        seen, todo = set(), [unit]
        while todo:
            u = todo.pop()
            for d in linked.get(u, ()):
                if d not in seen:
                    seen.add(d)
                    todo.append(d)
        return seen

    for name in sorted(libs):
        unit = name[:-3] + "/ui" if name.endswith("_ui") else name
        allowed = closure(unit)
        reported = set()
        for s in sorted(needs[name]):
            m = owner.get(s)
            if m is None or m == name:
                continue
            target = m[:-3] + "/ui" if m.endswith("_ui") else m
            if target in allowed or target in reported:
                continue
            reported.add(target)
            try:
                s = subprocess.run(["c++filt", s], capture_output=True, text=True).stdout.strip() or s
            except OSError:
                pass
            errors.append("library %s calls %s of %s, which it does not link (and more of it, if any)"
                          % (name, s, m))


if __name__ == "__main__":
    sys.exit(main())
