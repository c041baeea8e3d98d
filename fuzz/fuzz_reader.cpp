// A libFuzzer target for one structure reader of the file hub: each input is
// written to a private temporary file and read as a file of the type the
// target was built for (FUZZ_FILE_TYPE), with a unit cell for the crystal
// readers and a Gaussian job store for the batch control files. The hub counts the structures first and reads one of them (chosen
// by the input's length), so that the record index is read too. A read that
// fails must say why and leave the store as it was (empty) and the orbital
// and vibration stores untouched; a read that says nothing must not have
// left out atoms the file declares; whatever is read must be consistent.
// Any breach aborts, so that the fuzzer keeps the input.

#include "compute/compute.h"
#include "confsearch/ctkf.h"
#include "crystal/unitCell.h"
#include "formats/files.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "qm/gControl.h"
#include "qm/qmfiles.h"
#include "silent_prompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

struct World {
    SilentPrompt silent;
    ForceField ff;
    Parameters params{&ff};
    Atom atom{&params, &ff};
    Fixed fixed;
    OrbData orb{&atom};
    FreqData vib{&atom};
    Compute compute{&atom, &ff, &params, &fixed, nullptr, &vib};
    Ctkf ctkf;
    UnitCell cell;
    gControl gaussJob{&atom};
    std::unique_ptr<Finfo> hub;
    QTemporaryDir dir;
    QString path;

    World()
    {
        prompt::install(&silent);
        load_startup_parameters(&ff, &params, FUZZ_PARAM_DIR);
        atom.init();
        fixed.init_fixed();
        hub = std::make_unique<Finfo>(&atom, &ff, &params, &fixed, &orb, &vib, &cell, &gaussJob);
        qmfiles::register_file_kinds(*hub);
        compute.set_file_info(hub.get());
        ctkf.set_file_info(hub.get());
        path = dir.path() + QStringLiteral("/input") + QStringLiteral(FUZZ_FILE_SUFFIX);
    }
};

// What a failed read must leave as it was in the orbital and vibration stores.
std::string result_stores(const OrbData& orb, const FreqData& vib)
{
    int ix = 0, iy = 0, iz = 0;
    orb.get_limits(&ix, &iy, &iz);
    return std::to_string(orb.get_nbasis()) + ' ' + std::to_string(orb.get_nelec()) + ' ' +
           std::to_string(orb.get_nshell_records()) + ' ' + std::to_string(orb.get_nslater()) +
           ' ' + std::to_string(orb.get_abinitio()) + ' ' + std::to_string(ix) + ' ' +
           std::to_string(iy) + ' ' + std::to_string(iz) + ' ' + std::to_string(vib.get_nvib());
}

// The number of atoms a single-structure file of the target's kind declares
// in its header or before its atom table (its lines split as the readers split them: LF, CR, CRLF or
// LFCR), or -1 where the kind has no such count (or the header does
// not give one: the reader then has to say so itself).
long declared_atoms(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    auto first_number = [](const std::string& l, long& v) {
        std::istringstream w(l);
        return static_cast<bool>(w >> v) && v >= 0;
    };
    long v = -1;
    switch (FUZZ_FILE_TYPE) {
    case ftype::XYZ:
    case ftype::TINKER:
        if (textfile::getline(in, line) && first_number(line, v))
            return v;
        return -1;
    case ftype::SDF:
        for (int k = 0; k < 4 && textfile::getline(in, line); ++k) {
        }
        if (line.find("V3000") != std::string::npos || line.size() < 3)
            return -1;
        if (first_number(line.substr(0, 3), v))
            return v;
        return -1;
    case ftype::MOL2:
        while (textfile::getline(in, line))
            if (line.rfind("@<TRIPOS>MOLECULE", 0) == 0) {
                if (textfile::getline(in, line) && textfile::getline(in, line) && first_number(line, v))
                    return v;
                return -1;
            }
        return -1;
    case ftype::GAUSS_FCHK:
        // "Number of atoms    I    n"
        while (textfile::getline(in, line))
            if (line.rfind("Number of atoms", 0) == 0) {
                const size_t at = line.find_last_of(' ');
                if (at != std::string::npos && first_number(line.substr(at + 1), v))
                    return v;
                return -1;
            }
        return -1;
    case ftype::GAUSS_CONTROL: {
        // The atoms come on screen with the first conformer: a job of no
        // conformers shows none.
        long conformers = -1;
        while (textfile::getline(in, line)) {
            if (line.rfind("Number_Atoms:", 0) == 0 && v < 0 && !first_number(line.substr(13), v))
                return -1;
            if (line.rfind("Number_Conformers:", 0) == 0) {
                std::istringstream w(line.substr(18));
                std::string word;
                w >> word;
                if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
                    return -1;  // the reader refuses it
                conformers = std::stol(word.substr(0, 9));
                break;
            }
        }
        return conformers == 0 ? 0 : v;
    }
    case ftype::MOPAC_AUX: {
        // "ATOM_EL[n]=", given once (a file of several jobs gives it again)
        int seen = 0;
        while (textfile::getline(in, line)) {
            const size_t at = line.find("ATOM_EL[");
            if (at != std::string::npos && ++seen == 1 && !first_number(line.substr(at + 8), v))
                v = -1;
        }
        return seen == 1 ? v : -1;
    }
    case ftype::LAMMPS_DUMP: {
        // A dump of one frame
        int seen = 0;
        while (textfile::getline(in, line))
            if (line.find("NUMBER OF ATOMS") != std::string::npos && ++seen == 1 &&
                !(line.rfind("ITEM: NUMBER OF ATOMS", 0) == 0 && textfile::getline(in, line) &&
                  first_number(line, v)))
                v = -1;
        return seen == 1 ? v : -1;
    }
    default:
        return -1;
    }
}

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// The application and the world (the parameter files read, the stores made)
// are set up once, before the first input: under the sanitizers on a busy
// machine that takes seconds, and it must not count against an input's
// time limit.
World& world()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static World w;
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = world();

    {
        QFile f(w.path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    w.hub->clear_atom_data();
    w.fixed.init_fixed();
    w.orb.clear();
    w.vib.initFreqData();
    w.hub->set_read_file(QStringLiteral("input"), w.path, FUZZ_FILE_TYPE);
    const std::string results = result_stores(w.orb, w.vib);
    const long saidBefore = w.silent.said;
    w.hub->check_numstr();
    const int count = w.hub->get_numstr();
    const int pick = count > 1 ? 1 + static_cast<int>(size % static_cast<std::size_t>(count)) : 1;
    const bool ok = w.hub->readfile(pick);
    const bool quiet = w.silent.said == saidBefore;

    const int n = w.atom.get_natom();
    if (!ok) {
        check(n == 0, "a failed read left atoms in the store");
        check(result_stores(w.orb, w.vib) == results,
              "a failed read changed the orbitals or the normal modes");
        check(!quiet, "a failed read gave no message");
    } else if (quiet && count <= 1) {
        const long declared =
            declared_atoms(std::string(reinterpret_cast<const char*>(data), size));
        check(declared < 0 || n == declared, "a read without a message left out declared atoms");
    }
    for (int i = 0; i < n; ++i) {
        check(std::isfinite(w.atom.get_x(i)) && std::isfinite(w.atom.get_y(i)) &&
                  std::isfinite(w.atom.get_z(i)),
              "an atom without finite coordinates");
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = w.atom.get_iat(i, s);
            if (j < 0)
                continue;
            check(j < n && j != i, "a bond to an atom outside the store");
            check(w.atom.bond_order(j, i) == w.atom.get_bo(i, s), "a bond on one atom only");
        }
    }
    for (int k = 0; k < w.fixed.get_nfix_dihed(); ++k) {
        int a, b, c, d;
        double ang;
        w.fixed.get_fixed_tor(k, a, b, c, d, ang);
        check(a < n && b < n && c < n && d < n, "a restraint on an atom outside the store");
    }
    return 0;
}
