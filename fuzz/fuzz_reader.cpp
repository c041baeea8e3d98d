// A libFuzzer target for one structure reader of the file hub: each input is
// written to a private temporary file and read as a file of the type the
// target was built for (FUZZ_FILE_TYPE). A read that fails must leave the
// store as it was (empty) and the orbital and vibration stores untouched,
// and whatever is read must be consistent; any breach aborts, so that the
// fuzzer keeps the input.

#include "compute/compute.h"
#include "confsearch/ctkf.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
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
    std::unique_ptr<Finfo> hub;
    QTemporaryDir dir;
    QString path;

    World()
    {
        prompt::install(&silent);
        load_startup_parameters(&ff, &params, FUZZ_PARAM_DIR);
        atom.init();
        fixed.init_fixed();
        hub = std::make_unique<Finfo>(&atom, &ff, &params, &fixed, &orb, &vib, nullptr, nullptr);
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

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static World w;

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
    const bool ok = w.hub->readfile(1);

    const int n = w.atom.get_natom();
    if (!ok) {
        check(n == 0, "a failed read left atoms in the store");
        check(result_stores(w.orb, w.vib) == results,
              "a failed read changed the orbitals or the normal modes");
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
