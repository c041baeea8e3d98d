#pragma once
// A template builders' store with a calculation driver for its MMFF94 energy
// and minimisation.

#include "build_fixture.h"

#include "compute/compute.h"
#include "formats/files.h"
#include "model/fix.h"
#include "terms/derivs.h"

#include <QTemporaryDir>

#include <cmath>
#include <memory>

// The store with its parameters as at start-up and a calculation driver.
struct CalcFixture : BuildFixture {
    QTemporaryDir dir;
    Fixed fixed;
    std::unique_ptr<Compute> compute;
    std::unique_ptr<Finfo> finfo;
    CalcFixture()
    {
        compute = std::make_unique<Compute>(atom.get(), ff.get(), params.get(), &fixed, nullptr,
                                            nullptr);
        finfo = std::make_unique<Finfo>(atom.get(), ff.get(), params.get(), &fixed, nullptr,
                                        nullptr, nullptr, nullptr);
        compute->set_file_info(finfo.get());
        finfo->set_zntOutname(dir.filePath("zinta.out").toStdString());
        finfo->set_zntBakname(dir.filePath("zinta.bak").toStdString());
    }
    double electrostatic = 0.0;
    // The MMFF94 energy of the store (NAN when it cannot be set up); its
    // electrostatic part in `electrostatic`.
    double energy()
    {
        if (!compute->setup_calculation())
            return NAN;
        compute->gradient();
        const Derivs* d = compute->get_derivs();
        const double e = const_cast<Derivs*>(d)->get_total_energy();
        electrostatic = d->eu;
        compute->end_calculation();
        return e;
    }
};

