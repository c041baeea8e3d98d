#pragma once
// A store with force field, parameters, restraints, file hub and calculation
// driver, for tests of the energy terms and the driver. The log file lives in a
// temporary folder for the life of the fixture.

#include "compute/compute.h"
#include "formats/files.h"
#include "model/fix.h"
#include "support/store_fixture.h"
#include "terms/derivs.h"

#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

struct CalcFixture : StoreFixture {
    QTemporaryDir dir;
    std::unique_ptr<Fixed> fixed = std::make_unique<Fixed>();
    std::unique_ptr<Compute> compute;
    std::unique_ptr<Finfo> finfo;

    CalcFixture()
    {
        compute = std::make_unique<Compute>(atom.get(), ff.get(), params.get(), fixed.get(),
                                            nullptr, nullptr);
        // The driver writes through the hub.
        finfo = std::make_unique<Finfo>(atom.get(), ff.get(), params.get(), fixed.get(), nullptr,
                                        nullptr, nullptr, nullptr);
        compute->set_file_info(finfo.get());
        finfo->set_zntOutname(dir.filePath("zinta.out").toStdString());
        finfo->set_zntBakname(dir.filePath("zinta.bak").toStdString());
    }

    // The whole log file as text ("" when there is none).
    std::string log() const
    {
        std::ifstream in(finfo->get_zntOutname());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void clear_log() const { std::ofstream(finfo->get_zntOutname(), std::ios::trunc); }
};
