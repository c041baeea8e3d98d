"""Heat-of-formation increment rows of the TKF and MM3 files (BDHF, BDPI,
EVHF, EVPI) from the tables tables/hof_tkf.tsv and tables/hof_mm3.tsv.

Table columns: table (BDHF, BDPI, EVHF, EVPI), centre code (EVHF/EVPI: the
folded centre type, 0 for angles and torsions, -3/-4/-5 for rings; '-' for
bond rows), the types of the key (two for bond rows, four for structure
rows, ring rows 0 0 0 0), the name, the increment (kcal/mol), the strainless
increment and the source of the value. The rows are written in the fixed
columns the program's reader cuts; a key that stands twice is refused."""

from . import common

TABLES = ("BDHF", "BDPI", "EVHF", "EVPI")


def read(name):
    rows = []
    for r in common.table_rows(name):
        if len(r) != 10:
            raise ValueError(f"{name}: {len(r)} columns in {r!r} (10 expected)")
        table, centre, t1, t2, t3, t4, rname, value, strless, source = r
        if table not in TABLES:
            raise ValueError(f"{name}: unknown table {table!r}")
        if not source.strip():
            raise ValueError(f"{name}: row {r!r} cites no source")
        bond = table in ("BDHF", "BDPI")
        types = [int(t1), int(t2)] if bond else [int(t1), int(t2), int(t3), int(t4)]
        rows.append({"table": table, "centre": None if bond else int(centre),
                     "types": types, "name": rname, "value": float(value),
                     "strless": float(strless), "source": source})
    seen = set()
    for row in rows:
        k = (row["table"], row["centre"], tuple(row["types"]))
        if k in seen:
            raise ValueError(f"{name}: key {k} stands twice")
        seen.add(k)
    return rows


def bond_line(kw, i, j, name, value, strless):
    """Two types within columns 1-25, the name in columns 27-48, then the
    increment and the strainless increment."""
    head = f"{kw} {min(i, j):5d} {max(i, j):5d}".ljust(26)
    if len(name) > 22:
        raise ValueError(f"bond increment name too long: {name!r}")
    line = head + name.ljust(22) + f" {common.num(value, 3):>9s} {common.num(strless, 3):>9s}"
    assert line[26:48].strip() == name
    return line


def centre_line(kw, centre, types, name, value, strless):
    """Centre code and four three-digit types, the 25 characters after the
    fourth type as the name, then the increment and the strainless one."""
    head = f"{kw} {centre:4d}   " + " ".join(f"{t:03d}" for t in types)
    if len(name) > 23:
        raise ValueError(f"structural increment name too long: {name!r}")
    return head + ("  " + name).ljust(25) + f" {common.num(value, 3):>9s} {common.num(strless, 3):>9s}"


def lines(name):
    """The comment and row lines of one field's increments, table by table."""
    rows = read(name)
    out = []
    titles = {
        "BDHF": "Heat of formation, bond increments (kcal/mol): types, name, increment, "
                "strainless increment.",
        "BDPI": "Heat of formation, increments of bonds between two pi atoms.",
        "EVHF": "Heat of formation, structural increments: centre (folded type; 0 angle or "
                "torsion; -3, -4, -5 rings), four types, name, increment, strainless.",
        "EVPI": "Heat of formation, increments of three-attached pi centres.",
    }
    for kw in TABLES:
        part = [r for r in rows if r["table"] == kw]
        if not part:
            continue
        out.append(("comment", titles[kw]))
        for r in part:
            if kw in ("BDHF", "BDPI"):
                out.append(("row", bond_line(kw, *r["types"], r["name"], r["value"], r["strless"])))
            else:
                out.append(("row", centre_line(kw, r["centre"], r["types"], r["name"], r["value"],
                                               r["strless"])))
        out.append(("blank", ""))
    return out


def write_into(w, name):
    """Appends the increment rows of table `name` to a PrmWriter."""
    for kind, text in lines(name):
        if kind == "comment":
            w.comment(text)
        elif kind == "blank":
            w.blank()
        else:
            kw = text.split()[0]
            w.lines.append(text)
            w.counts[kw] = w.counts.get(kw, 0) + 1
