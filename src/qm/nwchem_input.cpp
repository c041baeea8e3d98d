// NWChem input files: the writer and the reader of the first geometry block.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/elements.h"
#include "model/units.h"
#include "model/prompt.h"
#include "qm/qm_input.h"
#include "qm/qmfiles.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace tf = textfile;

namespace {

constexpr double BOHR = BOHR_IN_ANGSTROM;

// The cast to unsigned char is needed because tolower is undefined for negative char values, which
// bytes above 127 may have.
std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The lines of the DFT block of each method index of the setup dialog.
std::vector<const char*> functional_lines(int method)
{
    static const char* const mp2[] = {" dftmp2 ", " direct ", " convergence energy 1e-8 ",
                                      " iterations 100 "};
    switch (method) {
    case 1: return {"  xc b3lyp "};
    case 2: return {" xc pbe0 "};
    case 3: return {" xc xperdew91 perdew91 "};
    case 4: return {" xc becke97-d "};
    case 5: return {" xc HFexch 0.53 becke88 0.47 lyp 0.73 mp2 0.27 ", mp2[0], mp2[1], mp2[2], mp2[3]};
    case 6: return {" xc becke97-d ", " DISP vdw 3 "};
    case 7: return {" xc b3lyp ", " DISP vdw 3 "};
    case 8: return {" xc pw6b95 ", " DISP vdw 3 "};
    case 9: return {" xc b2plyp ", mp2[0], mp2[1], mp2[2], mp2[3], " DISP vdw 3 "};
    case 10:
        return {" xc xcamb88 1.00 lyp 0.81 vwn_5 0.19 hfexch 1.0 ",
                " cam 0.33 cam_alpha 0.19 cam_beta 0.46 ", " direct ", " iterations 100 "};
    default: return {};
    }
}

}  // namespace

// Memory in mb: 500 plus 50 per atom, rounded up to a full hundred and capped at 64000. Three
// atoms give 650, then (650 + 99) / 100 * 100 = 700. A negative count is taken as 0, and the sum
// is done in long long so that a huge count cannot overflow before the cap.
int qmfiles::nwchem_default_memory(int atoms)
{
    const long long mb = 500 + 50LL * std::max(atoms, 0);
    return static_cast<int>(std::min<long long>((mb + 99) / 100 * 100, 64000));
}

// Builds the whole input in memory and hands it to save_text in one call at the end, whose result
// is returned. Optional parts are left out when they hold the default: no memory line for 0 or
// less, no charge line for 0, no spin blocks for multiplicity 1.
bool qmfiles::write_nwchem(Finfo& hub, const std::string& path, Atom* store, const QString& task,
                           const QString& basis, int method, int charge, int mult, int memoryMb)
{
    const records::Numbering num = records::number_atoms(*store, false);
    // The job name: the file name without its folder, cut at its first '.'.
    std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    std::ostringstream out;
    out << "start " << name << "\n\n";
    if (memoryMb > 0)
        out << "memory total " << memoryMb << " mb\n\n";
    out << "geometry \n";
    for (int i : num.atoms)
        out << tf::pad_left(get_element_name(store->get_atomnum(i)), 5)
            << tf::fixed(store->get_x(i), 10, 6) << tf::fixed(store->get_y(i), 10, 6)
            << tf::fixed(store->get_z(i), 10, 6) << '\n';
    out << "end \n\n";
    if (charge != 0)
        out << "charge " << charge << '\n';
    // The scf block wants the number of unpaired electrons and the dft block the multiplicity
    // itself, so a triplet (mult 3) writes "nopen 2" and "mult 3".
    if (mult != 1)
        out << "scf\n nopen " << mult - 1 << "\n uhf\nend\ndft\n mult " << mult << "\nend\n";
    out << "basis \n *   library " << basis.toStdString() << "\n end \n\n";
    const std::vector<const char*> xc = functional_lines(method);
    if (method > 0 && !xc.empty()) {
        out << "DFT \n";
        for (const char* l : xc)
            out << l << '\n';
        out << "end \n\n";
    }
    out << task.toStdString() << '\n';
    return hub.save_text(path, out.str());
}

namespace {

// Finds the first geometry block, takes the length unit from its opening line and collects the
// atoms in local vectors. They reach ctx.atom only after the end line was seen and at least one
// atom was found, so a refused file adds no atoms here.
bool read_nwchem_input_body(const ReadContext& ctx, const std::string& path)
{
    auto in = qminput::open(path, ctx.hub.is_runtime_file(path), "Error opening nwchem file ");
    if (!in)
        return false;
    const std::vector<std::string> lines = qminput::read_lines(*in);
    const size_t nl = lines.size();
    records::Problems problems;
    size_t k = 0;
    while (k < nl && lower(tf::first_word(lines[k])) != "geometry")
        ++k;
    if (k == nl)
        return problems.fail(path, QStringLiteral("the file holds no geometry block"));
    bool bohr = false;
    {
        const std::vector<std::string> w = qminput::split(lines[k]);
        // Stopping at t + 1 < w.size() keeps w[t + 1] valid; a trailing "units" without a value is
        // ignored.
        for (size_t t = 0; t + 1 < w.size(); ++t)
            if (lower(w[t]) == "units") {
                const std::string u = lower(w[t + 1]);
                bohr = u == "au" || u == "atomic" || u == "a.u." || u == "bohr";
            }
    }
    std::vector<int> atnum;
    std::vector<double> x, y, z;
    bool closed = false, zmatrix = false;
    for (++k; k < nl; ++k) {
        // Once set the flag stays set, so the rows after a zmatrix line are not mistaken for
        // Cartesian atoms.
        zmatrix = zmatrix || lower(tf::first_word(lines[k])) == "zmatrix";
        // The trimmed line must be exactly "end"; a longer line that begins with this word does
        // not close the block.
        if (lower(tf::trim(lines[k])) == "end") {
            closed = true;
            break;
        }
        const std::vector<std::string> w = qminput::split(lines[k]);
        // An atom line: a tag, x, y and z, then keyword-value pairs (mass,
        // charge); other lines of the block (symmetry, units) pass.
        if (w.size() < 4 || zmatrix)
            continue;
        double xyz[3];
        // After the first failed conversion the rest are skipped and xyz may be partly unset, so
        // it must not be used unless numbers is still true.
        bool numbers = true;
        for (int c = 0; c < 3; ++c)
            numbers = numbers && qminput::number(w[c + 1], xyz[c]);
        // After x, y and z only NWChem's keyword-value pairs may follow.
        for (size_t t = 4; numbers && t < w.size(); t += 2) {
            const std::string key = lower(w[t]);
            double v = 0;
            if ((key != "mass" && key != "charge" && key != "nuc") || t + 1 >= w.size() ||
                (key != "nuc" && !qminput::number(w[t + 1], v)))
                return problems.fail(path, records::at_line(static_cast<int>(k) + 1,
                                                            QStringLiteral("\"%1\" is no atom line (a tag, x, y, z, "
                                                                           "then mass, charge or nuc values)")
                                                                .arg(QString::fromStdString(tf::trim(lines[k])))));
        }
        // Exactly four fields have the shape of an atom line, so a bad number there is an error
        // rather than a silently dropped atom; longer lines pass as other directives.
        if (!numbers) {
            if (w.size() == 4)
                return problems.fail(path, records::at_line(static_cast<int>(k) + 1,
                                                            QStringLiteral("\"%1\" is no atom with x, y and z")
                                                                .arg(QString::fromStdString(tf::trim(lines[k])))));
            continue;
        }
        // The element is the tag's leading letters (H1, h, O2a), as NWChem
        // takes it: two letters when they name an element, else one. Bq
        // (ghost) and X (dummy) centres are no atoms.
        const std::string& tag = w[0];
        size_t letters = 0;
        while (letters < tag.size() && std::isalpha(static_cast<unsigned char>(tag[letters])))
            ++letters;
        const std::string lead = lower(tag.substr(0, letters));
        // The rfind at position 0 is a prefix test. Xenon has to be exempted, since every other
        // lead starting with x is skipped as a dummy centre.
        if (lead.rfind("bq", 0) == 0 || (lead.size() >= 1 && lead[0] == 'x' && lead != "xe"))
            continue;
        int an = 0;
        // The longer symbol goes first: "ca" gives calcium and not carbon, while "hw" finds no
        // "Hw" and falls back to hydrogen. A tag without leading letters makes len 0, so the loop
        // does not run and the tag is refused below. The inner z hides the coordinate vector of
        // that name.
        for (size_t len = std::min<size_t>(2, lead.size()); len >= 1 && an == 0; --len) {
            std::string sym = lead.substr(0, len);
            sym[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sym[0])));
            int z = 0, type = 0;
            double weight = 0;
            if (get_element_data(sym, z, weight, type) && z >= 1 && z <= 103 && sym == get_element_name(z))
                an = z;
        }
        if (an == 0)
            return problems.fail(path, records::at_line(static_cast<int>(k) + 1,
                                                        QStringLiteral("the atom tag \"%1\" names no element")
                                                            .arg(QString::fromStdString(tag))));
        const double f = bohr ? BOHR : 1.0;
        atnum.push_back(an);
        x.push_back(xyz[0] * f);
        y.push_back(xyz[1] * f);
        z.push_back(xyz[2] * f);
    }
    // Checked before the atom count, so the atoms of a cut file are not accepted as a complete
    // structure.
    if (!closed)
        return problems.fail(path, QStringLiteral("the geometry block has no end line (the file is cut short)"));
    // Comes before the general test for no atoms, so that a z-matrix gets the message naming the
    // real reason.
    if (atnum.empty() && zmatrix)
        return problems.fail(path, QStringLiteral("the geometry block is a z-matrix (zmatrix), "
                                                  "which is not read; only Cartesian atom lines are"));
    if (atnum.empty())
        return problems.fail(path, QStringLiteral("the geometry block holds no atom"));
    qminput::append_atoms(*ctx.atom, atnum, x, y, z);
    return true;
}

}  // namespace

bool qmfiles::read_nwchem_input(const ReadContext& ctx, const std::string& path)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_nwchem_input_body(ctx, path); });
}

namespace {

// Shows the notice and returns false whatever the path or job number; the file is not opened here.
bool read_nwchem_output_body(const ReadContext& ctx, const std::string&, int)
{
    prompt::information(QStringLiteral("NWChem Output"),
                        QStringLiteral("NWChem output files are not read. Open the NWChem input "
                                       "file instead."));
    return false;
}

}  // namespace

bool qmfiles::read_nwchem_output(const ReadContext& ctx, const std::string& path, int n)
{
    return read_in_transaction(ctx.hub, path,
                               [&] { return read_nwchem_output_body(ctx, path, n); });
}
