"""Shared pieces of the parameter-file converter: reading the hand-made
tables and the Tinker-format sources, formatting numbers and keys, and
writing the program's parameter-file format."""

import math
import os
import re
import shlex

TABLE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tables")

# Every header keyword of the parameter-file format, in the order the files
# name them. Each file names all of them: a keyword a file leaves out would
# keep the value of the file read before it.
HEADER_KEYWORDS = [
    "forcefield",
    "bondunit", "bond-cubic", "bond-quartic",
    "angleunit", "angle-cubic", "angle-quartic", "angle-pentic", "angle-sextic",
    "str-bndunit", "ang-angunit", "str-torunit", "torsionunit",
    "vdwtype", "radiustype", "radiussize", "radiusrule", "epsilonrule",
    "a-expterm", "b-expterm", "c-expterm",
    "vdw-14-scale", "dielectric", "chg-14-scale", "chg-13-scale",
    "pos-12-scale", "pos-13-scale",
]
WORD_KEYWORDS = {"forcefield", "vdwtype", "radiustype", "radiussize",
                 "radiusrule", "epsilonrule"}


def table_rows(name):
    """Rows of a tab-separated table under tables/, comments skipped."""
    rows = []
    with open(os.path.join(TABLE_DIR, name), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            rows.append(line.split("\t"))
    return rows


def elements():
    """Z -> (symbol, standard weight)."""
    return {int(r[0]): (r[1], float(r[2])) for r in table_rows("elements.tsv")}


# Elements a metal binds through (hydrogen, the main-group non-metals and
# metalloids).
LIGAND_ELEMENTS = {1, 5, 6, 7, 8, 9, 14, 15, 16, 17, 33, 34, 35, 52, 53}


def covalent_radii():
    """Z -> covalent radius as the program's element table holds it
    (src/model/elements_data.cpp: {"Sym", Z, weight, radius, ...})."""
    path = os.path.join(os.path.dirname(__file__), "..", "..", "src", "model",
                        "elements_data.cpp")
    out = {}
    with open(path) as f:
        for m in re.finditer(r'\{"[A-Za-z]+", (\d+), [-0-9.]+f, ([-0-9.]+)f', f.read()):
            out.setdefault(int(m.group(1)), float(m.group(2)))
    if len(out) < 100:
        raise RuntimeError(f"{path}: element radii not found")
    return out


def metal_bond_rows(ligands):
    """Bond rows keyed (class, 300) for the metal rules, which take a metal's
    bond length as the row's length plus the metal's covalent radius less
    1.26: the row holds the ligand's covalent radius plus 1.26, so that an
    unmarked metal gets the sum of the two radii (MMFF94's rule). The force
    constant is the rules' own 2.0. `ligands`: (class, atomic number) pairs."""
    radii = covalent_radii()
    rows = {}
    for c, z in sorted(ligands):
        if z in LIGAND_ELEMENTS and 0 < c < 300 and (c, 300) not in rows:
            rows[(c, 300)] = (2.0, round(radii[z] + 1.26, 4))
    return rows


def add_metal_bond_rows(bonds, ligands):
    """Adds the rows of metal_bond_rows to a bond table (a first row of a key
    wins)."""
    for key, v in metal_bond_rows(ligands).items():
        bonds.add(key, v)


def metals():
    """Metal type -> dict(symbol, z, charge, mmff_vdw_from)."""
    out = {}
    for r in table_rows("metals.tsv"):
        out[int(r[0])] = {"symbol": r[1], "z": int(r[2]), "charge": int(r[3]),
                          "mmff_vdw_from": int(r[4])}
    return out


def read_tinker(path):
    """The lines of a Tinker parameter file as lists of fields (keyword
    first). Carriage returns are dropped, quoted descriptions stay one
    field; lines that are blank or start with '#' are skipped."""
    rows = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.replace("\r", "").rstrip("\n")
            if "!!" in line:
                line = line[:line.index("!!")]
            s = line.strip()
            if not s or s.startswith("#"):
                continue
            try:
                fields = shlex.split(s, comments=False, posix=True)
            except ValueError:
                fields = s.split()
            rows.append(fields)
    return rows


def by_keyword(rows, keyword):
    return [r[1:] for r in rows if r and r[0] == keyword]


def header_value(rows, keyword, default=None):
    for r in rows:
        if r and r[0] == keyword and len(r) > 1:
            return r[1]
    return default


def num(x, places=6):
    """A number written compactly: rounded to the given places, trailing
    zeros dropped, at least one decimal."""
    if isinstance(x, int):
        return str(x)
    if abs(x) < 0.5 * 10 ** (-places):
        x = 0.0
    s = f"{x:.{places}f}".rstrip("0")
    if s.endswith("."):
        s += "0"
    if s == "-0.0":
        s = "0.0"
    return s


def key(*types):
    """A parameter key in the form the reader builds it, for checks."""
    return "".join(f"{t:03d}" if t >= 0 else f"-{-t:02d}" for t in types)


class PrmWriter:
    """Collects the lines of one parameter file and writes it in one go,
    so a failing conversion never leaves half a file behind."""

    def __init__(self):
        self.lines = []
        self.counts = {}

    def comment(self, text=""):
        for part in text.split("\n"):
            self.lines.append(("# " + part).rstrip())

    def blank(self):
        self.lines.append("")

    def header(self, values):
        missing = [k for k in HEADER_KEYWORDS if k not in values]
        if missing:
            raise ValueError("header keywords missing: " + ", ".join(missing))
        for k in HEADER_KEYWORDS:
            v = values[k]
            text = v if k in WORD_KEYWORDS else num(float(v), 10)
            self.lines.append(f"{k:<20s}{text}")

    def atom(self, type_, symbol, description, z, weight, ligands, valency,
             tclass, tclass1):
        """An atom line in the fixed columns the reader cuts: keyword, type
        and symbol within columns 1-20, column 21 blank, the description in
        columns 22-44, the numbers from column 45 on."""
        head = f"atom {type_:>5d} {symbol}"
        if len(head) > 20:
            raise ValueError(f"atom head too long: {head!r}")
        desc = description[:23].ljust(23)
        line = f"{head:<20s} {desc} {z} {num(weight, 4)} {ligands} {valency} {tclass} {tclass1}"
        assert line[21:44] == desc and line[44] == " "
        self.lines.append(line)
        self.counts["atom"] = self.counts.get("atom", 0) + 1

    def preamble(self, provenance, header):
        """The provenance comment, then the header keywords."""
        for line in provenance:
            self.comment(line)
        self.blank()
        self.header(header)
        self.blank()

    def section(self, tables, kw, title, fmt):
        """One commented block of rows from tables[kw] (a Table), each row
        made by fmt(key, values); nothing when the table is empty."""
        rows = tables.get(kw)
        if not rows or not rows.rows:
            return
        self.comment(title)
        for key, vals in rows.items():
            self.row(*fmt(key, vals))
        self.blank()

    def row(self, keyword, *fields):
        parts = [keyword]
        for f in fields:
            if isinstance(f, float):
                parts.append(num(f))
            else:
                parts.append(str(f))
        self.lines.append(" ".join(parts))
        self.counts[keyword] = self.counts.get(keyword, 0) + 1

    def text(self):
        # The end line comes last: the program refuses a file without it,
        # which was cut short between two lines.
        end = ["# The end of the parameters: a file without the next line was cut short.",
               "end"]
        return "\n".join(self.lines + end) + "\n"

    def write(self, path):
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8", newline="\n") as f:
            f.write(self.text())
        os.replace(tmp, path)


def radians(deg):
    return deg * math.pi / 180.0
