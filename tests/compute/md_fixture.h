#pragma once
// A calculation fixture under MMFF94 with the real parameter file, reading the
// dynamics and docking structures through the file hub.

#include "formats/files.h"
#include "model/atom.h"
#include "params/field.h"
#include "params/param.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

struct MdFixture : CalcFixture {
    RecordingPrompt prompts;
    bool ready = false;

    MdFixture()
    {
        ready = params->readfile("mmff94.prm") == 1;
        params->save_parameters(7);
        ff->set_field(7);
    }
    static std::string data(const std::string& name)
    {
        return std::string(ZIN_TEST_DATA) + "/compute/dynam/" + name;
    }
    // Replaces the store with the structure of the file.
    bool read(const std::string& name)
    {
        atom->init();
        const QString path = QString::fromStdString(data(name));
        finfo->set_read_file(QFileInfo(path).fileName(), path, 2);
        finfo->check_numstr();
        if (!finfo->readfile(1) || atom->get_natom() == 0)
            return false;
        // The separate fragments of one record become molecules of their own.
        atom->find_all_molecules();
        return true;
    }
    std::vector<double> coords() const
    {
        std::vector<double> c;
        for (int i = 0; i < atom->get_natom(); ++i) {
            c.push_back(atom->get_x(i));
            c.push_back(atom->get_y(i));
            c.push_back(atom->get_z(i));
        }
        return c;
    }
    bool all_finite() const
    {
        for (double v : coords())
            if (!std::isfinite(v))
                return false;
        return true;
    }
    // A fresh single point of the store's coordinates.
    double fresh_energy()
    {
        EXPECT_TRUE(compute->setup_calculation());
        const double e = compute->energy();
        compute->end_calculation();
        return e;
    }
    double distance(int i, int j) const
    {
        return std::sqrt(std::pow(atom->get_x(i) - atom->get_x(j), 2) +
                         std::pow(atom->get_y(i) - atom->get_y(j), 2) +
                         std::pow(atom->get_z(i) - atom->get_z(j), 2));
    }
};

#define MD_REQUIRE_FIELD(f) \
    if (!(f).ready)         \
    GTEST_SKIP() << "needs mmff94.prm beside the test program"
