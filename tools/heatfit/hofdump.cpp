// Minimises every structure of an SDF file under TKF or MM3 with the
// program's own pipeline (hub read and typing, optional automatic pi marking,
// Compute::do_minimize with its heat of formation) and prints, per record,
// the steric and electronic energies, the heat of formation and every bond
// and structural increment entry the calculation found. The increment fit
// (fit_hof.py) reads this output.
//
//   hofdump FIELD IN.sdf PARAMETER_DIR [markpi]
//
// FIELD is 1 (TKF) or 3 (MM3); PARAMETER_DIR holds the five parameter files.

#include "compute/compute.h"
#include "confsearch/ctkf.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The value after `label` on the last report line that starts with it.
double report_value(const std::string& log, const std::string& label)
{
    const auto at = log.rfind("\n" + label);
    if (at == std::string::npos)
        return std::nan("");
    return std::atof(log.c_str() + at + 1 + label.size());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: hofdump FIELD IN.sdf PARAMETER_DIR [markpi]\n");
        return 2;
    }
    const int field = std::atoi(argv[1]);
    if (field != 1 && field != 3) {
        std::fprintf(stderr, "hofdump: FIELD is 1 or 3\n");
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[2]);
    const bool markpi = argc > 4 && std::strcmp(argv[4], "markpi") == 0;

    QTemporaryDir tmp;
    ForceField ff;
    Parameters params(&ff);
    load_startup_parameters(&ff, &params, argv[3]);
    Atom atom(&params, &ff);
    atom.init();
    Fixed fixed;
    fixed.init_fixed();
    Compute compute(&atom, &ff, &params, &fixed, nullptr, nullptr);
    Ctkf ctkf;
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    compute.set_file_info(&hub);
    ctkf.set_file_info(&hub);
    const std::string logName = tmp.filePath("zinta.out").toStdString();
    hub.set_zntOutname(logName);
    hub.set_zntBakname(tmp.filePath("zinta.bak").toStdString());

    hub.set_read_file(QFileInfo(in).fileName(), in, 2);
    hub.check_numstr();
    const int n = hub.get_numstr();
    for (int k = 1; k <= n; ++k) {
        hub.clear_atom_data();
        fixed.init_fixed();
        if (!hub.readfile(k)) {
            std::printf("FAIL %d\n", k);
            continue;
        }
        ff.set_field(field);
        if (markpi)
            atom.bbchk(false);
        std::ofstream(logName, std::ios::trunc);
        compute.do_minimize();
        std::ifstream logIn(logName);
        std::stringstream ss;
        ss << logIn.rdbuf();
        const std::string log = ss.str();
        std::printf("REC %d %s %.6f %.6f %.6f\n", k, atom.get_struct_title().c_str(),
                    report_value(log, "Steric Energy "),
                    report_value(log, "Electronic Energy = "), compute.get_hfo());
        for (const auto& e : compute.get_blist())
            std::printf("B %d %d %.4f\n", e.type, e.count, e.heat);
        for (const auto& e : compute.get_dlist())
            std::printf("P %d %d %.4f\n", e.type, e.count, e.heat);
        for (const auto& e : compute.get_strlist())
            std::printf("S %d %s %d %.4f\n", e.center, e.type.empty() ? "-" : e.type.c_str(),
                        e.count, e.heat);
    }
    return 0;
}
