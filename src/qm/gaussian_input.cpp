// Gaussian input files: the reader (Cartesian lines or a z-matrix with
// variables) and the writer with its z-matrix block and linked jobs.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/elements.h"
#include "qm/qm_input.h"
#include "geometry/zmatrix.h"
#include "qm/qmfiles.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

namespace tf = textfile;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// An underscore counts as a letter, so "_r" can be a variable name while a malformed number such
// as "1.2.3" cannot.
bool has_letter(const std::string& s)
{
    for (char c : s)
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
            return true;
    return false;
}

// The length test comes before s[i] is read, so a string shorter than the prefix is a mismatch and
// not an out-of-range read.
bool starts_with_nocase(const std::string& s, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) !=
                                 std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool contains_nocase(const std::string& s, const char* word)
{
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    return std::search(s.begin(), s.end(), word, word + std::strlen(word), same) != s.end();
}

// One value of a z-matrix row: a number, or a variable (optionally negated).
struct Value {
    double v = 0.0;
    std::string name;  // empty for a number
    bool negate = false;
};

// A number is tried first, so only a token that is not numeric can become a variable. A leading
// sign is taken off the name and kept in negate: "-D4" gives the name D4 with negate true, "+D4"
// the same name with negate false.
bool parse_value(const std::string& tok, Value& out)
{
    if (qminput::number(tok, out.v))
        return true;
    if (!has_letter(tok))
        return false;
    std::string name = tok;
    if (name[0] == '-' || name[0] == '+') {
        out.negate = name[0] == '-';
        name.erase(0, 1);
    }
    if (name.empty())
        return false;
    out.name = name;
    return true;
}

// The z-matrix block of the written atoms: rows with named variables, the
// "Variables" line, the values, an empty line. False (and why) when no
// z-matrix reaches every atom.
bool zmatrix_block(const Atom& store, std::string& block, QString* why)
{
    const records::Numbering num = records::number_atoms(store, false);
    std::vector<zmatrix::Row> rows;
    if (!zmatrix::build(store, num.atoms, num.number, false, rows, why))
        return false;
    std::ostringstream out;
    // Names carry the 1-based row number, so row 4 uses R4, A4 and D4. The value loops below must
    // build the same names, or the rows would refer to variables without a value.
    for (size_t k = 0; k < rows.size(); ++k) {
        const zmatrix::Row& r = rows[k];
        const std::string n = std::to_string(k + 1);
        // The dummy flag is tested first, so no element is looked up through r.atom for a dummy
        // row.
        std::string sym = r.dummy ? std::string("X") : get_element_name(store.get_atomnum(r.atom));
        // Right-aligns the symbol in three columns: "C" gets two leading spaces, "Cl" gets one.
        out << std::string(sym.size() < 3 ? 3 - sym.size() : 0, ' ') << sym;
        if (r.bondRow > 0)
            out << tf::integer(r.bondRow, 3) << tf::pad_left("R" + n, 5);
        if (r.angleRow > 0)
            out << tf::integer(r.angleRow, 3) << tf::pad_left("A" + n, 5);
        if (r.dihedralRow > 0)
            out << tf::integer(r.dihedralRow, 3) << tf::pad_left("D" + n, 5);
        out << '\n';
    }
    out << "  Variables\n";
    // The loops start at index 1, 2 and 3 because the first row has no length, the first two no
    // angle and the first three no dihedral. Four rows give R2 to R4, A3 and A4, and D4.
    for (size_t k = 1; k < rows.size(); ++k)
        out << "R" << k + 1 << " = " << tf::general6(rows[k].length) << '\n';
    for (size_t k = 2; k < rows.size(); ++k)
        out << "A" << k + 1 << " = " << tf::general6(rows[k].bendAngle) << '\n';
    for (size_t k = 3; k < rows.size(); ++k)
        out << "D" << k + 1 << " = " << tf::general6(rows[k].torsion) << '\n';
    out << '\n';
    block = out.str();
    return true;
}

QString cartesian_instead(const QString& why)
{
    return QStringLiteral("No z-matrix can be built for this structure: %1.\n"
                          "Save it with Cartesian coordinates instead.")
        .arg(why);
}

}  // namespace

// Writes the z-matrix block alone, without route, title or charge. The block is complete before
// the file is written, so a structure that has no z-matrix is reported without writing to path.
bool qmfiles::gaus_zmat(Finfo& hub, const std::string& path, Atom* store)
{
    std::string block;
    QString why;
    if (!zmatrix_block(*store, block, &why)) {
        tf::write_error(path, cartesian_instead(why));
        return false;
    }
    if (!tf::write(path, block, true, hub.is_runtime_file(path), &why)) {
        tf::write_error(path, why);
        return false;
    }
    return true;
}

// Builds the whole job in memory and saves it once at the end, so a z-matrix that cannot be built
// returns before anything is saved. The order of the parts and the empty lines between them are
// Gaussian's format: each empty line ends a section.
bool qmfiles::write_gauss(Finfo& hub, const std::string& path, Atom* store)
{
    std::ostringstream out;
    // In append mode the checkpoint, memory, processor and route lines are left out and the text
    // starts at the title.
    if (!hub.get_append()) {
        if (hub.chkpt)
            out << hub.chk_file << '\n';
        if (hub.p_mem)
            out << hub.memText << '\n';
        if (hub.p_proc)
            out << hub.procText << '\n';
        out << hub.keywords << "\n\n";
    }
    // The title section may not be empty, so a default text takes its place; the empty line after
    // it ends the section.
    out << (hub.gaussTitle.empty() ? std::string("untitled ") : hub.gaussTitle) << "\n\n";
    out << tf::integer(hub.Charge, 3) << tf::integer(hub.Mult, 3) << '\n';
    // Both branches finish with one empty line, which ends the geometry: zmatrix_block adds its
    // own, the Cartesian branch adds it after the atoms. What follows relies on it.
    if (hub.zmat) {
        std::string block;
        QString why;
        if (!zmatrix_block(*store, block, &why)) {
            tf::write_error(path, cartesian_instead(why));
            return false;
        }
        out << block;
    } else {
        const records::Numbering num = records::number_atoms(*store, false);
        for (int i : num.atoms)
            out << get_element_name(store->get_atomnum(i)) << tf::fixed(store->get_x(i), 12, 6)
                << tf::fixed(store->get_y(i), 12, 6) << tf::fixed(store->get_z(i), 12, 6) << '\n';
        out << '\n';
    }
    if (hub.use_dftb)
        out << "@GAUSS_EXEDIR:dftba.prm\n";
    // A linked job repeats the checkpoint line of this job in place of the
    // separator and checkpoint line its section text starts with.
    const std::vector<std::string>* sections[3]
        = {&hub.link1Buffer, &hub.link2Buffer, &hub.link3Buffer};
    const bool used[3] = {hub.use_link1, hub.use_link2, hub.use_link3};
    for (int s = 0; s < 3; ++s) {
        if (!used[s])
            continue;
        const std::vector<std::string>& buf = *sections[s];
        out << "--Link1--\n";
        if (hub.chkpt)
            out << hub.chk_file << '\n';
        // The buffer's own separator is dropped only when it stands alone on the line, which the
        // length of 9 checks. Its %Chk line is dropped only if this job wrote one; without chkpt
        // the buffer's line is kept.
        size_t k = 0;
        if (k < buf.size() && starts_with_nocase(tf::trim(buf[k]), "--Link1--") &&
            tf::trim(buf[k]).size() == 9)
            ++k;
        if (hub.chkpt && k < buf.size() && starts_with_nocase(tf::trim(buf[k]), "%Chk="))
            ++k;
        for (; k < buf.size(); ++k)
            out << buf[k] << '\n';
        // Ends the last section of the linked job, so that a following --Link1-- starts after an
        // empty line.
        out << '\n';
    }
    return hub.save_text(path, out.str());
}

namespace {

// Walks the file by line index: route, title, charge line, then the geometry as Cartesian lines or
// as z-matrix rows. Atoms are gathered in local vectors and appended only once the geometry has
// been converted, so an early failure return adds none.
bool read_gausjob_body(const ReadContext& ctx, const std::string& path, int)
{
    auto in = qminput::open(path, ctx.hub.is_runtime_file(path), "Error Opening Gaussian Job file");
    if (!in)
        return false;
    const std::vector<std::string> lines = qminput::read_lines(*in);
    const size_t nl = lines.size();
    records::Problems problems;
    // Line indexes here are 0-based; messages count from 1.
    auto at = [](size_t index, const QString& text) {
        return records::at_line(static_cast<int>(index) + 1, text);
    };

    // Link 0 and route, title, charge and multiplicity.
    size_t i = 0;
    // The # must be the first character of the line. Everything before it, such as the % lines, is
    // passed over.
    while (i < nl && (lines[i].empty() || lines[i][0] != '#'))
        ++i;
    if (i == nl)
        return problems.fail(path, QStringLiteral("no route line (a line beginning with #)"));
    // A route may run over several lines, so it ends at the first blank line, not after the #
    // line.
    while (i < nl && !tf::blank(lines[i]))
        ++i;
    if (i + 1 >= nl)
        return problems.fail(path, QStringLiteral("the file ends before the title"));
    // Steps over the blank line and the first title line without testing the latter, so an empty
    // title is accepted. With the route at index 2, the blank at 3 and a title at 4, i becomes 5,
    // the blank after the title, and the charge line is 6.
    i += 2;
    while (i < nl && !tf::blank(lines[i]))
        ++i;
    if (i + 1 >= nl)
        return problems.fail(path, QStringLiteral("the file ends before the charge and multiplicity"));
    ++i;
    {
        // The two values are only checked for being integers; further entries on the line are
        // accepted.
        const std::vector<std::string> w = qminput::split(lines[i]);
        int charge = 0, mult = 0;
        if (w.size() < 2 || !tf::to_int(w[0], charge) || !tf::to_int(w[1], mult))
            return problems.fail(path, at(i, QStringLiteral("\"%1\" is no charge and multiplicity")
                                                 .arg(q(tf::trim(lines[i])))));
    }
    const size_t first = i + 1;

    // The form of the geometry: a row of one entry makes it a z-matrix, and so
    // does a "Variables" section of this job.
    bool input_zmat = false;
    for (size_t k = first; k < nl; ++k) {
        const size_t n = qminput::split(lines[k]).size();
        if (n == 0)
            break;
        if (n == 1)
            input_zmat = true;
    }
    bool read_variables = false;
    // The scan runs past blank lines, because the section may follow one, but stops at the next
    // job, whose variables say nothing about this geometry.
    for (size_t k = first; k < nl && !contains_nocase(lines[k], "--Link1--"); ++k)
        if (lines[k].find("Variables") != std::string::npos)
            read_variables = true;

    if (!input_zmat && !read_variables) {
        std::vector<int> atnum;
        std::vector<double> x, y, z;
        for (size_t k = first; k < nl; ++k) {
            const std::vector<std::string> w = qminput::split(lines[k]);
            if (w.empty())
                break;
            // With five entries a column stands between label and coordinates and is ignored, so x
            // is entry 2; with four it is entry 1. The size test below runs before the entries are
            // read, which keeps w[c + 2] in range.
            const size_t c = w.size() == 5 ? 2 : 1;
            double xyz[3] = {0, 0, 0};
            if ((w.size() != 4 && w.size() != 5) || !qminput::number(w[c], xyz[0]) ||
                !qminput::number(w[c + 1], xyz[1]) || !qminput::number(w[c + 2], xyz[2]))
                return problems.fail(path, at(k, QStringLiteral("\"%1\" is no atom with x, y and z")
                                                     .arg(q(tf::trim(lines[k])))));
            int z0 = 0;
            const qminput::Label kind = qminput::element_of(w[0], z0);
            if (kind == qminput::Label::BadNumber)
                return problems.fail(path, at(k, QStringLiteral("%1 is no atomic number from 1 to 103")
                                                     .arg(q(w[0]))));
            // Labels that are neither an element nor a bad number drop their line without failing
            // the read.
            if (kind != qminput::Label::Element)
                continue;
            atnum.push_back(z0);
            x.push_back(xyz[0]);
            y.push_back(xyz[1]);
            z.push_back(xyz[2]);
        }
        if (atnum.empty())
            return problems.fail(path, QStringLiteral("the molecule holds no atom"));
        qminput::append_atoms(*ctx.atom, atnum, x, y, z);
        return true;
    }

    // Z-matrix rows up to a "Variables" line, an empty line or the end.
    std::vector<std::string> label;
    std::vector<size_t> rowLine;
    // Index 0 is the bond length, 1 the angle and 2 the dihedral; each inner vector has one entry
    // per row.
    std::vector<int> ref[3];
    std::vector<Value> val[3];
    size_t k = first;
    bool usesVariables = false;
    for (; k < nl; ++k) {
        if (lines[k].find("Variables") != std::string::npos)
            break;
        const std::vector<std::string> w = qminput::split(lines[k]);
        if (w.empty())
            break;
        if (w.size() == 2 || w.size() == 4 || w.size() == 6)
            return problems.fail(path, at(k, QStringLiteral("a z-matrix row holds 1, 3, 5 or 7 "
                                                            "entries, not %1")
                                                 .arg(w.size())));
        const int row = static_cast<int>(label.size()) + 1;
        for (int p = 0; p < 3; ++p) {
            int r = 0;
            Value v;
            // Reference and value come in pairs after the label: entries 1 and 2, 3 and 4, 5 and
            // 6. A pair the row does not have is stored as reference 0 and value 0.0, so that the
            // vectors stay as long as label.
            const size_t t = 1 + 2 * static_cast<size_t>(p);
            if (t + 1 < w.size()) {
                const std::string& rt = w[t];
                bool digits = !rt.empty();
                for (char c : rt)
                    digits = digits && std::isdigit(static_cast<unsigned char>(c));
                if (digits) {
                    // More than six digits would risk an overflow in stoi, so such a reference
                    // becomes -1, which is no row number.
                    r = rt.size() > 6 ? -1 : std::stoi(rt);
                } else {
                    // A reference by the label of an earlier row.
                    int found = 0;
                    // Only rows above this one are searched, and the label must be unique among
                    // them: after two rows labelled H, a reference to "H" is refused, while H1 and
                    // H2 can be told apart.
                    for (int e = 0; e < row - 1; ++e)
                        if (label[e] == rt) {
                            r = e + 1;
                            ++found;
                        }
                    if (found != 1)
                        return problems.fail(
                            path, at(k, QStringLiteral("%1 names no earlier row%2")
                                            .arg(q(rt), found > 1 ? QStringLiteral(" (it labels %1 rows)").arg(found)
                                                                  : QString())));
                }
                if (!parse_value(w[t + 1], v))
                    return problems.fail(path, at(k, QStringLiteral("%1 is no number or variable")
                                                         .arg(q(w[t + 1]))));
                if (!v.name.empty())
                    usesVariables = true;
            }
            ref[p].push_back(r);
            val[p].push_back(v);
        }
        label.push_back(w[0]);
        rowLine.push_back(k);
    }
    const int nrow = static_cast<int>(label.size());
    if (nrow == 0)
        return problems.fail(path, QStringLiteral("the z-matrix holds no row"));

    // Variables (and constants) after the rows.
    std::map<std::string, double> vars;
    if (usesVariables || (k < nl && lines[k].find("Variables") != std::string::npos)) {
        auto section_word = [](const std::string& line) {
            const std::vector<std::string> w = qminput::split(line);
            return w.size() == 1 && (w[0] == "Variables" || w[0] == "Constants" ||
                                     w[0] == "variables" || w[0] == "constants");
        };
        // Here k is the line that ended the rows, either the heading or a blank line, so reading
        // starts behind it; a heading met later is skipped.
        for (size_t v = k + 1; v < nl; ++v) {
            if (tf::blank(lines[v])) {
                // A blank line ends the values unless a constants heading follows. "onstants"
                // matches both spellings, and the extra step puts v on the heading, which the loop
                // then passes.
                if (v + 1 < nl && section_word(lines[v + 1]) &&
                    lines[v + 1].find("onstants") != std::string::npos) {
                    ++v;
                    continue;
                }
                break;
            }
            if (section_word(lines[v]))
                continue;
            std::string line = lines[v];
            // With the sign turned into a space, "R2=0.96", "R2 = 0.96" and "R2 0.96" all split
            // into a name and a number.
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                line[eq] = ' ';
            const std::vector<std::string> w = qminput::split(line);
            double value = 0;
            if (w.size() != 2 || !qminput::number(w[1], value)) {
                problems.add(at(v, QStringLiteral("did not find two items on variable line %1")
                                       .arg(q(lines[v]))));
                break;
            }
            // A name given twice keeps its last value.
            vars[w[0]] = value;
        }
    }
    std::vector<double> bl(nrow), ang(nrow), dih(nrow);
    std::vector<double>* values[3] = {&bl, &ang, &dih};
    bool undefined = false;
    for (int r = 0; r < nrow; ++r)
        for (int p = 0; p < 3; ++p) {
            const Value& v = val[p][r];
            if (v.name.empty()) {
                (*values[p])[r] = v.v;
                continue;
            }
            // Names must match in letter case. A negated use takes the opposite sign: "-D4" with
            // D4 = 120 gives -120.
            auto it = vars.find(v.name);
            if (it == vars.end()) {
                problems.add(at(rowLine[r], QStringLiteral("the variable %1 is not defined").arg(q(v.name))));
                // The loop goes on after a missing variable, so that one report lists them all.
                undefined = true;
                continue;
            }
            (*values[p])[r] = v.negate ? -it->second : it->second;
        }
    if (undefined) {
        problems.report(path);
        return false;
    }
    QString why;
    // The references are checked before z2xyz_2 uses them. The result is a 0-based row, or
    // negative when all rows are good.
    const int bad = zmatrix::first_bad_row(nrow, ref[0], ref[1], ref[2], &why);
    if (bad >= 0)
        return problems.fail(path, at(rowLine[bad], QStringLiteral("row %1: %2").arg(bad + 1).arg(why)));
    std::vector<double> x, y, z;
    z2xyz_2(nrow, bl, ang, dih, ref[0], ref[1], ref[2], x, y, z);
    if (!qminput::finite(x, y, z))
        return problems.fail(path, QStringLiteral("the z-matrix places atoms on top of each other"));

    std::vector<int> atnum;
    std::vector<double> ax, ay, az;
    // Rows that are no element, such as dummy atoms, are dropped only now: other rows refer to
    // them by number, so removing them before the conversion would shift the references.
    for (int r = 0; r < nrow; ++r) {
        int z0 = 0;
        const qminput::Label kind = qminput::element_of(label[r], z0);
        if (kind == qminput::Label::BadNumber)
            return problems.fail(path, at(rowLine[r], QStringLiteral("%1 is no atomic number from 1 to 103")
                                                          .arg(q(label[r]))));
        if (kind != qminput::Label::Element)
            continue;
        atnum.push_back(z0);
        ax.push_back(x[r]);
        ay.push_back(y[r]);
        az.push_back(z[r]);
    }
    if (atnum.empty())
        return problems.fail(path, QStringLiteral("the z-matrix holds no atom"));
    qminput::append_atoms(*ctx.atom, atnum, ax, ay, az);
    problems.report(path);
    // A bad variable line noted earlier makes the result false even if all variables in use were
    // defined before it.
    return problems.empty();
}

}  // namespace

bool qmfiles::read_gausjob(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_gausjob_body(ctx, path, n); });
}
