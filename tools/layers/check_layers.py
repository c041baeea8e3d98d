#!/usr/bin/env python3
"""Checks that every #include "folder/..." line under src/ keeps the layering
of the engine folders (docs/ARCHITECTURE.md).

A folder may include itself and folders of a lower layer. Peers on one layer
may include each other as long as their includes form no circle; model,
params and perception are the one layer allowed to form a circle (the store
owns its typer). Every <folder>/ui and view/ui stand above the engine, and
app above them all. Prints each include that breaks the rule and exits 1;
exits 0 when the tree keeps it.

    tools/layers/check_layers.py [SRC_DIR]
"""
import os
import re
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
    """The layering unit of a path below src/, as a list of its parts."""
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
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "src")
    src = os.path.abspath(src)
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
    for e in errors:
        print(e)
    if errors:
        print("layering: %d include(s) break the layering" % len(errors))
        return 1
    print("layering: every include keeps the layering")
    return 0


if __name__ == "__main__":
    sys.exit(main())
