// The Gaussian cube file: atoms and one volumetric grid (an electron density
// or one orbital). The whole file is checked before anything is stored, so a
// bad cube leaves the stores and the panel as they were.
#include "formats/files.h"

#include "formats/readtransaction.h"
#include "formats/records.h"
#include "model/atom.h"
#include "model/elements.h"
#include "model/units.h"
#include "model/prompt.h"
#include "orbitals/orbData.h"
#include "qm/qmfiles.h"
#include "qm/qmread.h"

#include <array>
#include <climits>
#include <cmath>

namespace {
constexpr double BOHR_TO_ANGSTROM = BOHR_IN_ANGSTROM;
const QString kTitle = QStringLiteral("Read Cube File");

// The message names the file and the line the reader had come to.
bool cube_error(const std::string& path, int line, const std::string& text)
{
    prompt::information(kTitle, QStringLiteral("%1:\n%2").arg(
                                    QString::fromStdString(path),
                                    line > 0 ? records::at_line(line, QString::fromStdString(text))
                                             : QString::fromStdString(text)));
    return false;
}
bool read_gauss_cube_body(const ReadContext& ctx, const std::string& path)
{
    auto in = qmread::open(path);
    int lineno = 0;
    if (!in)
        return cube_error(path, lineno, "Cannot open cube file " + path);
    std::string line;
    auto next = [&](std::string& l) {
        if (!qmread::line(*in, l))
            return false;
        ++lineno;
        return true;
    };
    auto fail = [&](const std::string& text) { return cube_error(path, lineno, text); };
    next(line);
    next(line);
    if (!next(line))
        return fail("Error reading number of atoms in cube file ");
    auto w = qmread::fields(line);
    int na = 0;
    if (w.size() < 4 || !qmread::is_integer(w[0], &na) || na == 0 || na == INT_MIN)
        return fail("Error reading number of atoms in cube file ");
    const bool orbital = na < 0;
    const int natoms = std::abs(na);
    const double ori[3] = {qmread::number(w[1]), qmread::number(w[2]), qmread::number(w[3])};

    int count[3];
    double step[3];
    static const char* axis[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        if (!next(line) || (w = qmread::fields(line)).size() <= 3)
            return fail(std::string("Error reading ") + axis[a] + "side in cube file ");
        if (!qmread::is_integer(w[0], &count[a]))
            return fail(std::string("The ") + axis[a] + " point count \"" + w[0] +
                        "\" is no whole number an int holds ");
        if (count[a] < 0)
            return fail(std::string(axis[a]) + "side less than zero - case not handeled ");
        if (count[a] == 0)
            return fail(std::string("Error reading ") + axis[a] + "side in cube file ");
        for (int c = 0; c < 3; ++c)
            if (c != a && std::fabs(qmread::number(w[1 + c])) > 1e-10)
                return fail("The cube file has skewed axes, which cannot be shown ");
        step[a] = qmread::number(w[1 + a]);
    }

    struct NewAtom {
        int z;
        double x, y, zc;
    };
    std::vector<NewAtom> atoms;
    int skipped = 0;
    for (int i = 0; i < natoms; ++i) {
        if (!next(line))
            return fail("Error reading atoms in cube file ");
        w = qmread::fields(line);
        if (w.size() != 5)
            return fail("Atom line " + std::to_string(i + 1) + " of " + std::to_string(natoms) +
                        " has " + std::to_string(w.size()) +
                        " fields; an atom line holds five (atomic number, charge, x, y, z) ");
        const int z = qmread::integer(w[0]);
        if (z < 1 || z > 103) {
            ++skipped;
            continue;
        }
        atoms.push_back({z, qmread::number(w[2]) * BOHR_TO_ANGSTROM,
                         qmread::number(w[3]) * BOHR_TO_ANGSTROM,
                         qmread::number(w[4]) * BOHR_TO_ANGSTROM});
    }
    if (orbital) {
        if (!next(line) || (w = qmread::fields(line)).empty())
            return fail("Error reading DSET lines in cube file ");
        if (w.size() > 2)
            return fail("The cube file holds several orbitals; only cubes of one orbital "
                              "can be read ");
    }

    // Each count and the product stay within the grid limit (so no product overflows).
    const long long most = OrbData::kMaxGridPoints;
    long long total = 1;
    for (int a = 0; a < 3; ++a) {
        if (count[a] > most / total)
            return fail("The cube grid is too large (" + std::to_string(count[0]) + " x " +
                        std::to_string(count[1]) + " x " + std::to_string(count[2]) +
                        " points) ");
        total *= count[a];
    }
    const int linesPerRow = count[2] / 6 + (count[2] % 6 ? 1 : 0);
    std::vector<double> values;
    values.reserve(static_cast<size_t>(total));
    std::vector<double> row;
    for (int ix = 0; ix < count[0]; ++ix)
        for (int iy = 0; iy < count[1]; ++iy) {
            row.clear();
            int lines = 0;
            for (int l = 0; l < linesPerRow; ++l) {
                if (!next(line))
                    line.clear();
                ++lines;
                for (const std::string& t : qmread::fields(line))
                    row.push_back(qmread::number(t));
            }
            if (static_cast<int>(row.size()) != count[2])
                return fail("Error reading cube data " + std::to_string(count[2]) + " " +
                                  std::to_string(row.size()) + "don't match " + "  " +
                                  std::to_string(ix) + " " + std::to_string(iy) + " " +
                                  std::to_string(lines));
            values.insert(values.end(), row.begin(), row.end());
        }
    in.reset();

    // The file is good: store it.
    for (const NewAtom& a : atoms)
        qmread::add_atom(*ctx.atom, a.z, a.x, a.y, a.zc);
    if (!atoms.empty())
        ctx.atom->mopaco(ctx.atom->get_natom() - static_cast<int>(atoms.size()),
                         ctx.atom->get_natom());
    ctx.keep_orbitals();
    if (!orbital)
        ctx.curOrb->set_Density(true);
    ctx.curOrb->set_xori(ori[0] * BOHR_TO_ANGSTROM);
    ctx.curOrb->set_yori(ori[1] * BOHR_TO_ANGSTROM);
    ctx.curOrb->set_zori(ori[2] * BOHR_TO_ANGSTROM);
    ctx.curOrb->set_limits(count[0], count[1], count[2]);
    ctx.curOrb->set_xinc(step[0] * BOHR_TO_ANGSTROM);
    ctx.curOrb->set_yinc(step[1] * BOHR_TO_ANGSTROM);
    ctx.curOrb->set_zinc(step[2] * BOHR_TO_ANGSTROM);
    ctx.curOrb->allocate_array();
    size_t k = 0;
    for (int ix = 0; ix < count[0]; ++ix)
        for (int iy = 0; iy < count[1]; ++iy)
            for (int iz = 0; iz < count[2]; ++iz)
                ctx.curOrb->set_array(ix, iy, iz, values[k++]);
    ctx.qmProps.cube = true;
    if (skipped > 0) {
        records::Problems p;
        p.add(qmread::skipped_note(skipped));
        p.report(path);
    }
    return true;
}

}  // namespace

bool qmfiles::read_gauss_cube(const ReadContext& ctx, const std::string& path)
{
    return read_in_transaction(ctx.hub, path, [&] { return read_gauss_cube_body(ctx, path); });
}
