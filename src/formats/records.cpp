#include "formats/records.h"

#include "formats/files.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/elements.h"
#include "model/fix.h"
#include "params/atom_k.h"
#include "params/param.h"

#include <sys/stat.h>

#include <algorithm>

#include <QString>

namespace records {

bool is_lone_pair(const Atom& atom, int i)
{
    return atom.get_tkf_type(i) == 20 || atom.get_atomnum(i) == 104;
}

int derived_formal_charge(const Atom& atom, int i)
{
    // A partial charge of a whole unit or more gives its whole part (toward
    // zero); no atom carries more than eight, whatever a damaged file says.
    const double q = atom.get_charge(i);
    if (q >= 1.0 || q <= -1.0)
        return static_cast<int>(std::clamp(q, -8.0, 8.0));
    switch (atom.get_tkf_type(i)) {
    case 41: case 45: case 30: case 46: return 1;  // 46: the oxonium (and carbonyl-ligand) oxygen
    case 42: case 48: return -1;
    case 43: case 66: return atom.get_bo(i, 0) == 1 ? -1 : 0;
    default: break;
    }
    // A four-bonded nitrogen (an ammine on a metal) that the TKF typing
    // names an amine is the quaternary nitrogen of MMFF94 (type 34).
    return atom.get_atomnum(i) == 7 && atom.get_mmff_type(i) == 34 ? 1 : 0;
}

Numbering number_atoms(const Atom& atom, bool keepLonePairs)
{
    Numbering n;
    const int natom = atom.get_natom();
    n.number.assign(static_cast<size_t>(natom), 0);
    for (int i = 0; i < natom; ++i) {
        if (atom.get_atomnum(i) == 0)
            continue;
        if (!keepLonePairs && is_lone_pair(atom, i))
            continue;
        n.atoms.push_back(i);
        n.number[i] = static_cast<int>(n.atoms.size());
    }
    return n;
}

std::vector<Bond> bonds_of(const Atom& atom, const Numbering& n, bool withCoordinate)
{
    std::vector<Bond> out;
    for (int i : n.atoms) {
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = atom.get_iat(i, s);
            if (j <= i || n.of(j) == 0)
                continue;
            const int o = atom.get_bo(i, s);
            if (o == 9 && !withCoordinate)
                continue;
            out.push_back({i, j, o});
        }
    }
    return out;
}

bool type_keeps_element(const Parameters* params, int field, int type, int atnum)
{
    if (type <= 0 || !params || !params->atom_k)
        return false;
    const std::string name = params->atom_k->get_typename(type, field);
    int z = 0, deftype = 0;
    double weight = 0.0;
    return !name.empty() && get_element_data(name, z, weight, deftype) && z == atnum;
}

bool column_xyz(const Atom& atom, int i, int width, int decimals, const char* format,
                const std::string& path, int fileNumber, std::string& out)
{
    for (double v : {atom.get_x(i), atom.get_y(i), atom.get_z(i)}) {
        const std::string f = textfile::exact(v, width, decimals);
        if (f.empty()) {
            textfile::write_error(path, QStringLiteral("A coordinate of atom %1 is too large for the "
                                                       "%2 format.")
                                            .arg(fileNumber)
                                            .arg(QLatin1String(format)));
            return false;
        }
        out += f;
    }
    return true;
}

std::vector<DriveTorsion> written_drives(const Fixed& fixed, const Numbering& n)
{
    std::vector<DriveTorsion> out;
    const int ntor = fixed.get_nfix_dihed();
    const int take = ntor == 2 ? 2 : std::min(ntor, 1);
    for (int k = 0; k < take; ++k) {
        int a = 0, b = 0, c = 0, d = 0, start = 0, end = 0, step = 0;
        fixed.get_fixed_tor_data(k, a, b, c, d, start, end, step);
        const int fa = n.of(a), fb = n.of(b), fc = n.of(c), fd = n.of(d);
        if (fa && fb && fc && fd)
            out.push_back({fa - 1, fb - 1, fc - 1, fd - 1, start, end, step});
    }
    return out;
}

void Problems::add(const QString& text) { list.push_back(text); }

void Problems::note(const QString& text)
{
    list.push_back(text);
    ++notes;
}

bool file_bond(Atom& atom, int base, int ia, int ib, int order, int line, Problems& problems)
{
    auto where = [line](const QString& t) { return line > 0 ? at_line(line, t) : t; };
    if (atom.bond_order(ia, ib) != 0) {
        if (!problems.told_repeat) {
            problems.told_repeat = true;
            problems.note(where(QStringLiteral("the bond between atoms %1 and %2 is listed again; "
                                               "it is one bond, of the order first given")
                                    .arg(ia - base + 1)
                                    .arg(ib - base + 1)));
        }
        return true;
    }
    auto full = [&atom](int i) {
        for (int k = 0; k < MAXNEIGHBOURS; ++k)
            if (atom.get_iat(i, k) < 0)
                return false;
        return true;
    };
    for (int i : {ia, ib})
        if (full(i)) {
            problems.add(where(QStringLiteral("atom %1 has more bonds than the %2 an atom may have")
                                   .arg(i - base + 1)
                                   .arg(MAXNEIGHBOURS)));
            return false;
        }
    atom.make_bond(ia, ib, order);
    return true;
}

void Problems::report(const std::string& path) const
{
    if (list.empty())
        return;
    QString text;
    const size_t shown = std::min<size_t>(list.size(), 5);
    for (size_t i = 0; i < shown; ++i)
        text += list[i] + QLatin1Char('\n');
    if (list.size() > shown)
        text += QStringLiteral("(and %1 more)\n").arg(list.size() - shown);
    textfile::read_error(path, text.trimmed());
}

bool Problems::fail(const std::string& path, const QString& text)
{
    add(text);
    report(path);
    return false;
}

bool Lines::next(std::string& line)
{
    if (!Finfo::my_getline(in, line))
        return false;
    ++count;
    return true;
}

long long Lines::bytes_left()
{
    // At the end (a last line without its newline leaves the stream there,
    // where it can no longer tell its place) nothing is left.
    if (in.eof())
        return 0;
    if (!in)
        return -1;
    const std::streampos at = in.tellg();
    if (at < 0 || !in.seekg(0, std::ios::end))
        return -1;
    const std::streampos end = in.tellg();
    in.seekg(at);
    return end < at || !in ? -1 : static_cast<long long>(end - at);
}

QString at_line(int lineNumber, const QString& text)
{
    return QStringLiteral("line %1: %2").arg(lineNumber).arg(text);
}

}  // namespace records

#include "formats/files.h"

namespace records {

bool leading_count(const std::string& line, int& n)
{
    return textfile::to_int(textfile::first_word(line), n) && n > 0;
}

std::vector<XyzRecord> xyz_records(std::istream& in, int stopAfter)
{
    std::vector<XyzRecord> out;
    std::string line;
    while (Finfo::my_getline(in, line)) {
        if (textfile::blank(line))
            continue;
        int n = 0;
        if (!leading_count(line, n))
            break;
        XyzRecord r{n, std::string()};
        if (Finfo::my_getline(in, line))
            r.title = line;
        out.push_back(r);
        if (stopAfter > 0 && static_cast<int>(out.size()) >= stopAfter)
            break;
        for (int i = 0; i < n && Finfo::my_getline(in, line); ++i) {
        }
    }
    return out;
}

bool pdb_is_atom(const std::string& line)
{
    return line.compare(0, 4, "ATOM") == 0 || line.compare(0, 6, "HETATM") == 0;
}

bool pdb_is_conect(const std::string& line)
{
    return line.compare(0, 6, "CONECT") == 0;
}

bool pdb_is_boundary(const std::string& line)
{
    const std::string w = textfile::first_word(line);
    return w == "MODEL" || w == "ENDMDL" || w == "END";
}

std::vector<PdbBlock> pdb_blocks(std::istream& in)
{
    std::vector<PdbBlock> out;
    std::string line, header, model;
    bool atoms = false;
    auto close = [&]() {
        if (atoms) {
            std::string name;
            if (!model.empty())
                name = "Model " + model;
            else if (!header.empty())
                name = header;
            else
                name = "Struct_" + std::to_string(out.size());
            out.push_back({name});
        }
        atoms = false;
        model.clear();
    };
    while (Finfo::my_getline(in, line)) {
        if (pdb_is_atom(line)) {
            atoms = true;
            continue;
        }
        const std::string w = textfile::first_word(line);
        if (w == "HEADER" && line.size() > 9) {
            header = textfile::trim(line.substr(9));
        } else if (w == "MODEL") {
            close();
            model = textfile::trim(line.substr(5));
        } else if (w == "ENDMDL" || w == "END") {
            close();
        }
    }
    close();
    return out;
}

}  // namespace records

namespace records {

StartScan::StartScan(int type, std::vector<Start>& starts, int upto,
                     std::vector<long long>* loose)
    : type(type), starts(starts), upto(upto), loose(loose)
{
    if (starts.empty())
        starts.push_back(Start{});
    const Start& from = starts.back();
    lines = from.line;
    after = from.offset;
    switch (type) {
    case ftype::ZNT:  // the reader looks for the n-th title line
    case ftype::MOL2:
        // Structure k (from 2) starts at the k-th title line; the scan begins
        // at the beginning or at a title line.
        k = from.record - 1;
        break;
    case ftype::SDF:  // the reader passes over n - 1 "$$$$" lines
        k = from.record;
        break;
    case ftype::XYZ:  // the reader passes over n - 1 records by the counting rule
        // Structure k (from 2) starts where structure k - 1 ended; the scan
        // begins at the beginning or at such an end.
        k = from.record - 1;
        break;
    case ftype::PDB:  // a block starts at its first atom record; blocks end as pdb_blocks says
        // The connection records of every model may stand anywhere: the
        // scan runs from the beginning to the end of the file.
        k = 0;
        break;
    default:
        rule = false;
        end = true;
        break;
    }
}

// Structure n starts at `at`: noted unless it is the one the scan began at.
bool StartScan::add(int n, long long at)
{
    if (n > starts.back().record)
        starts.push_back({at, n, lines});
    return n >= upto;
}

bool StartScan::take(const std::string& line, long long at, long long next)
{
    if (end)
        return true;
    switch (type) {
    case ftype::ZNT:
    case ftype::MOL2: {
        const bool title = type == ftype::ZNT ? textfile::first_word(line) == "{ZNT"
                                              : line.find("@<TRIPOS>MOLECULE") != std::string::npos;
        if (title && ++k >= 2 && add(k, at))
            return true;
        ++lines;
        if (next < 0)
            end = true;
        return end;
    }
    case ftype::SDF:
        ++lines;
        if (textfile::first_word(line) == "$$$$") {
            if (next < 0) {
                end = true;
                return true;
            }
            if (add(++k, next))
                return true;
        }
        return false;
    case ftype::XYZ:
        if (state == 0) {
            if (textfile::blank(line))
                return false;
            int n = 0;
            if (!leading_count(line, n)) {
                end = true;
                return true;
            }
            if (++k >= 2 && add(k, after))
                return true;
            left = n;
            state = 1;
            return false;
        }
        if (state == 1 || --left <= 0) {
            state = state == 1 && left > 0 ? 2 : 0;
            if (state == 0) {
                after = next;
                if (after < 0)
                    end = true;
            }
        }
        return end;
    case ftype::PDB:
        if (pdb_is_atom(line)) {
            if (!atoms && ++k >= 2)
                add(k, at);
            atoms = true;
        } else if (pdb_is_boundary(line)) {
            atoms = false;
        } else if (!atoms && loose && pdb_is_conect(line)) {
            loose->push_back(at);
        }
        ++lines;
        if (next < 0)
            end = true;
        return end;
    default:
        end = true;
        return true;
    }
}

bool more_record_starts(int type, std::istream& in, int upto, std::vector<Start>& starts,
                        std::vector<long long>* loose)
{
    StartScan scan(type, starts, upto, loose);
    std::string line;
    long long at = static_cast<long long>(in.tellg());
    while (!scan.ended() && at >= 0 && Finfo::my_getline(in, line)) {
        const long long next = static_cast<long long>(in.tellg());
        if (scan.take(line, at, next))
            return scan.ended();
        at = next;
    }
    return true;
}

bool stamp_of(const std::string& path, FileStamp& stamp)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp.size = static_cast<long long>(st.st_size);
    stamp.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.ctime = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    stamp.inode = static_cast<long long>(st.st_ino);
    return true;
}

}  // namespace records

bool records::mopac_geometry_heading(const std::string& line)
{
    return line.find("CARTESIAN COORDINATES") != std::string::npos &&
           line.find("FORCE CONSTANT") == std::string::npos;
}
