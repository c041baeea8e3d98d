// MOPAC input files (read and written) and MOPAC archives (read).
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "model/elements.h"
#include "qm/qm_input.h"
#include "geometry/zmatrix.h"
#include "qm/qmfiles.h"

#include <QString>

#include <optional>

#include <sstream>

namespace tf = textfile;

namespace {

constexpr int DUMMY = 99;

QString q(const std::string& s) { return QString::fromStdString(s); }

std::vector<std::string> fields(const std::string& line)
{
    Tokenizer tok;
    tok.set(line, " \t\r");
    return tok.split();
}

// A geometry as MOPAC's atom lines give it, row by row.
struct Geometry {
    std::vector<int> atnum;  // 99 for a dummy atom, 0 for an unknown element
    std::vector<double> bl, alpha, beta, charge;
    std::vector<int> na, nb, nc;
    std::vector<size_t> line;
    bool cartesian = false;
};

// Reads the atom lines lines[begin, end). The geometry is Cartesian when the
// first line carries the mark 99 in its bond-atom field, or when no line
// carries reference fields (four to seven fields each); otherwise it is a
// z-matrix, whose first rows may be short. False after adding the problem.
bool parse_geometry(const std::vector<std::string>& lines, size_t begin, size_t end, bool archive,
                    Geometry& g, records::Problems& problems)
{
    auto at = [](size_t index, const QString& text) {
        return records::at_line(static_cast<int>(index) + 1, text);
    };
    // The end tests: a line starting with the field 0 (in an input only as
    // a full ten-field line).
    std::vector<std::vector<std::string>> rows;
    // An archive's Cartesian lines may end in the atom's partial charge
    // (symbol, three values with their flags, then the charge).
    std::vector<std::optional<double>> columnCharge;
    for (size_t k = begin; k < end; ++k) {
        std::vector<std::string> f = fields(lines[k]);
        if (f.empty()) {
            problems.add(at(k, QStringLiteral("a line of blanks inside the geometry")));
            return false;
        }
        if (f[0] == "0" && (archive || f.size() >= 10))
            break;
        double c = 0;
        std::optional<double> charge;
        if (archive && f.size() == 8 && f[7].find('.') != std::string::npos &&
            qminput::number(f[7], c)) {
            charge = c;
            f.pop_back();
        }
        columnCharge.push_back(charge);
        rows.push_back(std::move(f));
    }
    if (rows.empty()) {
        problems.add(QStringLiteral("the job holds no atom lines"));
        return false;
    }
    bool plain = true;
    for (const auto& f : rows)
        plain = plain && f.size() >= 4 && f.size() <= 7;
    g.cartesian = plain || (rows[0].size() >= 10 && rows[0][7] == "99");

    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string>& f = rows[r];
        const size_t li = begin + r;
        const size_t nf = std::min<size_t>(f.size(), 10);
        const int row = static_cast<int>(r) + 1;
        // Field positions of the three values and three references.
        int v[3] = {-1, -1, -1}, rf[3] = {-1, -1, -1};
        if (g.cartesian) {
            if (nf == 4) {
                v[0] = 1, v[1] = 2, v[2] = 3;
            } else if (nf >= 6) {
                v[0] = 1, v[1] = 3, v[2] = 5;
            } else {
                problems.add(at(li, QStringLiteral("\"%1\" is no atom with x, y and z").arg(q(tf::trim(lines[li])))));
                return false;
            }
        } else if (nf >= 10) {
            v[0] = 1, v[1] = 3, v[2] = 5, rf[0] = 7, rf[1] = 8, rf[2] = 9;
        } else if (row == 2) {
            v[0] = 1, rf[0] = 3, rf[1] = 4, rf[2] = 5;
        } else if (row == 3) {
            v[0] = 1, v[1] = 3, rf[0] = 5, rf[1] = 6, rf[2] = 7;
        } else if (row >= 5) {
            // A short line ends an archive's geometry; an input's geometry
            // ends only at its empty line, so there it is a cut or broken row.
            if (!archive) {
                problems.add(at(li, QStringLiteral("row %1 is too short for a z-matrix row").arg(row)));
                return false;
            }
            break;
        }
        double val[3] = {0, 0, 0};
        int ref[3] = {0, 0, 0};
        for (int p = 0; p < 3; ++p) {
            if (v[p] >= 0 && v[p] < static_cast<int>(nf) && !qminput::number(f[v[p]], val[p])) {
                problems.add(at(li, QStringLiteral("%1 is no number").arg(q(f[v[p]]))));
                return false;
            }
            if (rf[p] >= 0 && rf[p] < static_cast<int>(nf) && !tf::to_int(f[rf[p]], ref[p])) {
                problems.add(at(li, QStringLiteral("%1 is no row number").arg(q(f[rf[p]]))));
                return false;
            }
        }
        int z = 0;
        switch (qminput::element_of(f[0], z)) {
        case qminput::Label::Element: break;
        case qminput::Label::Dummy: z = DUMMY; break;
        case qminput::Label::Unknown: z = 0; break;
        case qminput::Label::BadNumber:
            problems.add(at(li, QStringLiteral("%1 is no atomic number from 1 to 103").arg(q(f[0]))));
            return false;
        }
        double charge = columnCharge[r].value_or(0.0);
        if (f.size() > 10)
            qminput::number(f[10], charge);
        g.atnum.push_back(z);
        g.bl.push_back(val[0]);
        g.alpha.push_back(val[1]);
        g.beta.push_back(val[2]);
        g.na.push_back(ref[0]);
        g.nb.push_back(ref[1]);
        g.nc.push_back(ref[2]);
        g.charge.push_back(charge);
        g.line.push_back(li);
    }
    return true;
}

// Cartesian coordinates of the rows, the dummy atoms and unknown elements
// dropped; appends the atoms and gives each its row's charge when asked.
bool place(Atom& atom, const Geometry& g, bool charges, const std::string& path,
           records::Problems& problems)
{
    const int nat = static_cast<int>(g.atnum.size());
    std::vector<double> x, y, z;
    if (g.cartesian) {
        x = g.bl;
        y = g.alpha;
        z = g.beta;
    } else {
        QString why;
        const int bad = zmatrix::first_bad_row(nat, g.na, g.nb, g.nc, &why);
        if (bad >= 0)
            return problems.fail(path, records::at_line(static_cast<int>(g.line[bad]) + 1,
                                                         QStringLiteral("row %1: %2").arg(bad + 1).arg(why)));
        z2xyz_2(nat, g.bl, g.alpha, g.beta, g.na, g.nb, g.nc, x, y, z);
        if (!qminput::finite(x, y, z))
            return problems.fail(path, QStringLiteral("the z-matrix places atoms on top of each other"));
    }
    std::vector<int> an;
    std::vector<double> ax, ay, az, q;
    for (int r = 0; r < nat; ++r) {
        if (g.atnum[r] <= 0 || g.atnum[r] == DUMMY)
            continue;
        an.push_back(g.atnum[r]);
        ax.push_back(x[r]);
        ay.push_back(y[r]);
        az.push_back(z[r]);
        q.push_back(g.charge[r]);
    }
    if (an.empty())
        return problems.fail(path, QStringLiteral("the geometry holds no atom of a known element"));
    const int first = atom.get_natom();
    qminput::append_atoms(atom, an, ax, ay, az);
    if (charges)
        for (size_t k = 0; k < q.size(); ++k)
            atom.set_charge(first + static_cast<int>(k), q[k]);
    problems.report(path);
    return problems.empty();
}

std::string symbol2(int atnum)
{
    std::string s = get_element_name(atnum);
    return s.size() < 2 ? " " + s : s;
}

bool read_mopac_body(const ReadContext& ctx, const std::string& path, int nth)
{
    auto in = qminput::open(path, ctx.hub.is_runtime_file(path), "Error opening Mopac file");
    if (!in)
        return false;
    const std::vector<std::string> lines = qminput::read_lines(*in);
    const size_t nl = lines.size();
    records::Problems problems;
    if (nth < 1)
        nth = 1;
    size_t pos = 0;
    for (int s = 1; s < nth; ++s) {
        pos += 4;
        while (pos < nl && !fields(lines[pos]).empty())
            ++pos;
        ++pos;
        if (pos >= nl)
            return problems.fail(path, QStringLiteral("the file holds fewer than %1 jobs").arg(nth));
    }
    pos += 3;
    if (pos >= nl)
        return problems.fail(path, QStringLiteral("the file ends before the atom lines"));
    size_t end = pos;
    while (end < nl && !fields(lines[end]).empty())
        ++end;
    Geometry g;
    if (!parse_geometry(lines, pos, end, false, g, problems)) {
        problems.report(path);
        return false;
    }
    return place(*ctx.atom, g, false, path, problems);
}

}  // namespace

bool qmfiles::read_mopac(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_mopac_body(ctx, path, n); });
}

namespace {

bool read_arcfile_body(const ReadContext& ctx, const std::string& path, int isel)
{
    auto in = qminput::open(path, ctx.hub.is_runtime_file(path), "Error reading Arc file ");
    if (!in)
        return false;
    const std::vector<std::string> lines = qminput::read_lines(*in);
    const size_t nl = lines.size();
    records::Problems problems;
    if (isel < 1)
        isel = 1;
    int seen = 0;
    size_t pos = 0;
    for (; pos < nl; ++pos)
        if (tf::first_word(lines[pos]) == "FINAL" && ++seen == isel)
            break;
    if (pos == nl)
        return problems.fail(path, isel == 1 ? QStringLiteral("the archive holds no final geometry")
                                             : QStringLiteral("the archive holds fewer than %1 final "
                                                              "geometries")
                                                   .arg(isel));
    pos += 4;
    if (pos >= nl)
        return problems.fail(path, QStringLiteral("the archive ends before the atom lines"));
    // The geometry ends at its first empty line (or one of blanks); atom
    // lines after it mean the blank line is inside the geometry, which
    // is refused rather than read as the atoms before it.
    size_t end = pos;
    while (end < nl && !fields(lines[end]).empty())
        ++end;
    if (end > pos && end + 1 < nl) {
        const std::vector<std::string> first = fields(lines[pos]);
        const std::vector<std::string> next = fields(lines[end + 1]);
        int z = 0;
        if (next.size() == first.size() && qminput::element_of(next[0], z) == qminput::Label::Element)
            return problems.fail(path, records::at_line(static_cast<int>(end) + 1,
                                                         QStringLiteral("a line of blanks inside the geometry")));
    }
    Geometry g;
    if (!parse_geometry(lines, pos, end, true, g, problems)) {
        problems.report(path);
        return false;
    }
    return place(*ctx.atom, g, true, path, problems);
}

}  // namespace

bool qmfiles::read_arcfile(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_arcfile_body(ctx, path, n); });
}

bool qmfiles::write_mopac(Finfo& hub, const std::string& path, Atom* store, const std::string& key1,
                          const std::string& key2, const std::string& title, bool cartesian)
{
    const records::Numbering num = records::number_atoms(*store, false);
    std::ostringstream out;
    out << key1 << '\n' << title << "\n\n";
    if (cartesian) {
        for (size_t k = 0; k < num.atoms.size(); ++k) {
            const int i = num.atoms[k];
            out << symbol2(store->get_atomnum(i)) << tf::fixed(store->get_x(i), 12, 6) << "  1"
                << tf::fixed(store->get_y(i), 12, 6) << "  1" << tf::fixed(store->get_z(i), 12, 6)
                << (k == 0 ? "  1  99  0  0 " : "  1   0  0  0 ") << '\n';
        }
        out << '\n';
    } else {
        std::vector<zmatrix::Row> rows;
        QString why;
        if (!zmatrix::build(*store, num.atoms, num.number, true, rows, &why)) {
            tf::write_error(path, QStringLiteral("No z-matrix can be built for this structure: %1.\n"
                                                 "Save it with Cartesian coordinates instead.")
                                      .arg(why));
            return false;
        }
        for (const zmatrix::Row& r : rows) {
            out << (r.dummy ? std::string("XX") : symbol2(store->get_atomnum(r.atom)))
                << tf::fixed(r.length, 12, 6) << tf::integer(r.bondRow > 0, 3)
                << tf::fixed(r.bendAngle, 12, 6) << tf::integer(r.angleRow > 0, 3)
                << tf::fixed(r.torsion, 12, 6) << tf::integer(r.dihedralRow > 0, 3)
                << tf::integer(r.bondRow, 3) << tf::integer(r.angleRow, 3)
                << tf::integer(r.dihedralRow, 3) << '\n';
        }
        out << '\n';
    }
    // The follow-up job needs all three lines of a job's head (keywords,
    // title, comment): with fewer MOPAC reads the next job of the same file
    // as part of this one's head and stops there.
    if (key2.find("FORCE") != std::string::npos)
        out << key2 << '\n' << title << "\n\n";
    return hub.save_text(path, out.str());
}
