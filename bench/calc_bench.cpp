// Measures the engine on any structure file the file hub reads: for every
// structure of the file, read through the hub, one line with its title, atom
// count, the single-point energy of the chosen force field and the time of
// each step; on request the five types of every atom and the energy after a
// minimisation.
//
//   calc_bench FILE [--field ID] [--types] [--terms] [--minimize] [--repeat N]
//              [--charges] [--all-terms] [--tables LOG] [--reference REF] [--typing]
//
// ID is 1 TKF, 3 MM3, 7 MMFF94 (default), 8 OPLS-UA, 9 OPLS-AA. The parameter
// files are read from the folder of the executable. --repeat evaluates energy
// and gradient N times and reports the mean time of one evaluation.
// --charges lists every atom's partial charge of the calculation, --all-terms
// the energies of the angle-angle, stretch-torsion, improper-torsion,
// hydrogen-bond and solvation terms too (for the reference scripts of
// tools/fields). --tables LOG appends every term's table of each structure
// (the driver's printed energy) to the file LOG. --reference REF compares
// every structure with the entry of its title in an MMFF94 reference file of
// tests/data/compute (lines "mol", "types", "charges", "energy" and "min") and
// ends with the counts: MMFF94 types equal, charges within 1e-4 e, energy
// within 1e-3 kcal/mol and, with --minimize, minimised energy within 0.01.
// --typing types every structure once more when it is done and reports that
// time apart (the read includes one typing). The last line gives the time of
// the whole loop over the file.

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "perception/atomType.h"
#include "terms/derivs.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>
#include <iostream>
#include <string>

namespace {

// One molecule of an MMFF94 reference file.
struct RefEntry {
    std::vector<int> types;
    std::vector<double> charges;
    double energy = 0.0, min = 0.0;
    bool has_min = false;
};

std::map<std::string, RefEntry> read_reference(const std::string& path)
{
    std::map<std::string, RefEntry> out;
    std::ifstream in(path);
    RefEntry* cur = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::istringstream ls(line);
        std::string key;
        if (!(ls >> key) || key[0] == '#')
            continue;
        if (key == "mol") {
            std::string name;
            ls >> name;
            cur = &out[name];
        } else if (cur && key == "types") {
            for (int t; ls >> t;)
                cur->types.push_back(t);
        } else if (cur && key == "charges") {
            for (double q; ls >> q;)
                cur->charges.push_back(q);
        } else if (cur && key == "energy") {
            ls >> cur->energy;
        } else if (cur && key == "min") {
            cur->has_min = static_cast<bool>(ls >> cur->min);
        }
    }
    return out;
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The hub's file type of a name, by the extensions of its filters.
int type_of(const QString& path)
{
    const QString ext = "*." + QFileInfo(path).suffix().toLower();
    for (int t = 1; t < 100; ++t) {
        const QString filter = Finfo::ftype_to_filter(t);
        if (!filter.isEmpty() && (filter.contains(ext + " ") || filter.contains(ext + ")")))
            return t;
    }
    return -1;
}

int usage()
{
    std::cerr << "usage: calc_bench FILE [--field ID] [--types] [--terms] [--minimize] [--repeat N]"
                 " [--charges] [--all-terms] [--tables LOG] [--reference REF]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return usage();
    QString file;
    std::string tables, reference;
    int field = 7, repeat = 1;
    bool types = false, minimise = false, terms = false;
    bool charges = false, all_terms = false, typing = false;
    double t_typing = 0.0;
    for (int k = 1; k < argc; ++k) {
        if (!std::strcmp(argv[k], "--field") && k + 1 < argc)
            field = std::atoi(argv[++k]);
        else if (!std::strcmp(argv[k], "--types"))
            types = true;
        else if (!std::strcmp(argv[k], "--terms"))
            terms = true;
        else if (!std::strcmp(argv[k], "--charges"))
            charges = true;
        else if (!std::strcmp(argv[k], "--all-terms"))
            all_terms = true;
        else if (!std::strcmp(argv[k], "--tables") && k + 1 < argc)
            tables = argv[++k];
        else if (!std::strcmp(argv[k], "--reference") && k + 1 < argc)
            reference = argv[++k];
        else if (!std::strcmp(argv[k], "--typing"))
            typing = true;
        else if (!std::strcmp(argv[k], "--minimize"))
            minimise = true;
        else if (!std::strcmp(argv[k], "--repeat") && k + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++k]));
        else if (argv[k][0] == '-')
            return usage();
        else
            file = QString::fromLocal8Bit(argv[k]);
    }
    const int ftype = type_of(file);
    if (file.isEmpty() || ftype < 0 || !QFileInfo(file).isReadable()) {
        std::cerr << "calc_bench: cannot read " << file.toStdString() << "\n";
        return 1;
    }

    ForceField ff;
    Parameters params(&ff);
    Atom atom(&params, &ff);
    Fixed fixed;
    Compute compute(&atom, &ff, &params, &fixed, nullptr, nullptr);
    Finfo hub(&atom, &ff, &params, &fixed, nullptr, nullptr, nullptr, nullptr);
    compute.set_file_info(&hub);
    load_startup_parameters(&ff, &params, QCoreApplication::applicationDirPath().toStdString());
    compute.set_output_level(false);
    if (!tables.empty())
        hub.set_zntOutname(tables);

    std::map<std::string, RefEntry> refs;
    if (!reference.empty()) {
        refs = read_reference(reference);
        if (refs.empty()) {
            std::cerr << "calc_bench: no reference entries in " << reference << "\n";
            return 1;
        }
    }
    int compared = 0, same_types = 0, same_charges = 0, same_energy = 0, same_min = 0;
    std::string differ;

    hub.set_read_file(QFileInfo(file).fileName(), file, ftype);
    hub.check_numstr();
    const int nstr = std::max(1, hub.get_numstr());
    std::printf("# %s, field %d: title natoms E(single point) [E(minimised)] | t_read t_setup "
                "t_energy+gradient [t_minimise] (s)\n",
                file.toStdString().c_str(), field);
    const auto t_loop = std::chrono::steady_clock::now();
    for (int n = 1; n <= nstr; ++n) {
        atom.init();
        compute.init();
        compute.set_output_level(false);
        auto t0 = std::chrono::steady_clock::now();
        if (!hub.readfile(n) || atom.get_natom() == 0) {
            std::printf("structure %d: not read\n", n);
            continue;
        }
        const double t_read = seconds_since(t0);

        ff.set_field_type(field);
        params.get_parameters(field);
        ff.set_field(field);
        compute.check_lone_pairs(field);
        t0 = std::chrono::steady_clock::now();
        const bool ok = compute.setup_calculation();
        const double t_setup = seconds_since(t0);
        if (!ok) {
            compute.end_calculation();
            std::printf("%s %d set-up failed\n", atom.get_struct_title().c_str(), atom.get_natom());
            continue;
        }
        t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < repeat; ++r)
            compute.gradient();
        const double t_grad = seconds_since(t0) / repeat;
        const double e = compute.get_derivs()->get_total_energy();
        if (!tables.empty()) {
            {
                std::ofstream log(tables, std::ios::app);
                log << "\n#### " << atom.get_struct_title() << "\n";
            }
            compute.print_energy();
        }
        if (terms) {
            const Derivs* d = compute.get_derivs();
            std::printf("  terms: bond %.6f angle %.6f strbnd %.6f oop %.6f torsion %.6f vdw %.6f "
                        "(1-4 %.6f) qq %.6f\n",
                        d->estr, d->ebend, d->estrbnd, d->eopb, d->etor, d->evdw + d->e14, d->e14,
                        d->eu);
        }
        if (all_terms) {
            const Derivs* d = compute.get_derivs();
            std::printf("  more terms: angang %.6f strtor %.6f imptors %.6f hbond %.6f solv %.6f "
                        "vdw14 %.6f\n",
                        d->eangang, d->estrtor, d->eimptors, d->ehbond, d->esolv, d->e14);
        }
        if (charges)
            for (int i = 0; i < atom.get_natom(); ++i)
                std::printf("  charge %d %.8f\n", i + 1, atom.get_charge(i));

        std::printf("%s %d %.6f", atom.get_struct_title().c_str(), atom.get_natom(), e);
        const auto ref = refs.find(atom.get_struct_title());
        bool agrees = true;
        if (ref != refs.end()) {
            const RefEntry& r = ref->second;
            ++compared;
            bool t = static_cast<int>(r.types.size()) == atom.get_natom();
            bool q = static_cast<int>(r.charges.size()) == atom.get_natom();
            for (int i = 0; i < atom.get_natom(); ++i) {
                t = t && atom.get_mmff_type(i) == r.types[i];
                q = q && std::fabs(atom.get_charge(i) - r.charges[i]) <= 1e-4;
            }
            const bool en = std::fabs(e - r.energy) <= 1e-3;
            same_types += t;
            same_charges += q;
            same_energy += en;
            agrees = t && q && en;
        }
        double t_min = 0.0;
        if (minimise) {
            t0 = std::chrono::steady_clock::now();
            compute.minimize();
            t_min = seconds_since(t0);
            const double emin = compute.energy();
            std::printf(" %.6f", emin);
            if (ref != refs.end() && ref->second.has_min) {
                const bool m = std::fabs(emin - ref->second.min) <= 0.01;
                same_min += m;
                agrees = agrees && m;
            }
        }
        if (!agrees)
            differ += " " + atom.get_struct_title();
        std::printf(" | %.4f %.4f %.6f", t_read, t_setup, t_grad);
        if (minimise)
            std::printf(" %.3f", t_min);
        std::printf("\n");
        if (types)
            for (int i = 0; i < atom.get_natom(); ++i)
                std::printf("  %d %s %d %d %d %d %d\n", i + 1, atom.get_atom_symbol(i).c_str(),
                            atom.get_tkf_type(i), atom.get_mm3_type(i), atom.get_mmff_type(i),
                            atom.get_opls_type(i), atom.get_oplsua_type(i));
        compute.end_calculation();
        if (typing) {
            t0 = std::chrono::steady_clock::now();
            atom.typer->type();
            t_typing += seconds_since(t0);
        }
    }
    if (!reference.empty()) {
        std::printf("# %d of %d structures compared: MMFF94 types %d, charges %d, energies %d",
                    compared, nstr, same_types, same_charges, same_energy);
        if (minimise)
            std::printf(", minimised energies %d", same_min);
        std::printf(" as the reference\n# differ:%s\n", differ.empty() ? " none" : differ.c_str());
    }
    // The hub removes its log file when it goes: the tables stay.
    hub.set_zntOutname(std::string());
    std::printf("# loop over %d structures %.4f s", nstr, seconds_since(t_loop) - t_typing);
    if (typing)
        std::printf(", typing again apart %.4f s", t_typing);
    std::printf("\n");
    return 0;
}
