#pragma once
// A store with force field, parameters, restraints, file hub and calculation
// driver, for tests of the energy terms and the driver. The log file lives in a
// temporary folder for the life of the fixture.

#include "compute/compute.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "support/store_fixture.h"
#include "terms/derivs.h"

#include <QFileInfo>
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

    // Record `record` (from 1) of the multi-structure file at `path` read into
    // an emptied store, as File, Open does; false when the read is refused.
    bool read_record(const std::string& path, int record)
    {
        const QString qpath = QString::fromStdString(path);
        finfo->set_read_file(QFileInfo(qpath).fileName(), qpath, 2);
        finfo->check_numstr();
        atom->init();
        return finfo->readfile(record);
    }

    // The force field `id` chosen for the structure in the store, with the
    // lone pairs and hydrogens a job's prologue gives it.
    void switch_field(int id)
    {
        ff->set_field_type(id);
        params->get_parameters(id);
        ff->set_field(id);
        compute->check_lone_pairs(id);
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
