// The value grid with the atoms of the structure as a Gaussian cube file.
#include "orbitals/orbData.h"
#include "model/runtimefiles.h"

#include "model/atom.h"

#include <QSaveFile>

#include <cstdio>
#include <string>

namespace {

constexpr int kLonePair = 104;

void add(std::string& out, const char* fmt, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    out += buf;
}

void add(std::string& out, int v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%5d", v);
    out += buf;
}

}  // namespace

bool OrbData::write_cube(const std::string& filename, int imo, bool density)
{
    int natoms = 0;
    for (int i = 0; atom && i < atom->get_natom(); ++i)
        if (atom->get_atomnum(i) != kLonePair)
            ++natoms;
    const double B = ANGSTROM_TO_BOHR;
    std::string out = " comment 1\n comment 2\n";
    add(out, density ? natoms : -natoms);
    add(out, "%13.5f", xori * B);
    add(out, "%13.5f", yori * B);
    add(out, "%13.5f", zori * B);
    if (!density)
        add(out, 1);
    out += '\n';
    const int counts[3] = {iside, jside, kside};
    const double incs[3] = {xinc, yinc, zinc};
    for (int a = 0; a < 3; ++a) {
        add(out, counts[a]);
        for (int b = 0; b < 3; ++b)
            add(out, "%13.5f", a == b ? incs[a] * B : 0.0);
        out += '\n';
    }
    for (int i = 0; atom && i < atom->get_natom(); ++i) {
        const int z = atom->get_atomnum(i);
        if (z == kLonePair)
            continue;
        add(out, z);
        add(out, "%13.5f", static_cast<double>(z));
        add(out, "%13.5f", atom->get_x(i) * B);
        add(out, "%13.5f", atom->get_y(i) * B);
        add(out, "%13.5f", atom->get_z(i) * B);
        out += '\n';
    }
    if (!density) {
        add(out, 1);
        add(out, imo);
        out += '\n';
    }
    for (int i = 0; i < iside; ++i)
        for (int j = 0; j < jside; ++j) {
            for (int k = 0; k < kside; ++k) {
                add(out, "%13.5e", get_array(i, j, k));
                if (k % 6 == 5 && k + 1 < kside)
                    out += '\n';
            }
            out += '\n';
        }
    QSaveFile file(QString::fromStdString(filename));
    if (!runtimefiles::plainSaveTarget(file.fileName()) || !file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(out.data(), static_cast<qint64>(out.size())) !=
        static_cast<qint64>(out.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
