// A minimisation whose structure collapses is stopped with a message that
// names the atoms, and the structure is put back as it was; the watch itself
// on two water molecules under OPLS-AA: atoms not bonded that come closer
// than 0.5 Å (not those a run starts from), or an energy below the floor.

#include "compute/compute.h"
#include "compute/dynam.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "support/calc_fixture.h"
#include "support/recording_prompt.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <string>
#include <vector>

namespace {

// Two waters 6 Å apart (O1 H2 H3, O4 H5 H6) under OPLS-AA.
struct WaterPair : CalcFixture {
    RecordingPrompt prompts;
    WaterPair()
    {
        load_startup_parameters(ff.get(), params.get(), ".");
        const std::string path = std::string(ZIN_TEST_DATA) + "/compute/dynam/water_pair.sdf";
        const QString qpath = QString::fromStdString(path);
        finfo->set_read_file(QFileInfo(qpath).fileName(), qpath, 2);
        finfo->check_numstr();
        EXPECT_TRUE(finfo->readfile(1));
        ff->set_field_type(ffid::OPLSAA);
        params->get_parameters(ffid::OPLSAA);
        ff->set_field(ffid::OPLSAA);
    }
    // The reader centres the structure; places are taken from its atoms.
    void place(int i, double x, double y, double z)
    {
        atom->set_x(i, x);
        atom->set_y(i, y);
        atom->set_z(i, z);
    }
};

TEST(Collapse, AtomsNotBondedTooCloseOrAnEnergyBelowTheFloor)
{
    WaterPair w;
    ASSERT_EQ(w.atom->get_natom(), 6);
    ASSERT_TRUE(w.compute->setup_calculation());
    const double e = w.compute->energy();
    EXPECT_FALSE(w.compute->check_collapse(e));
    EXPECT_TRUE(w.compute->collapse_message().isEmpty());

    // The energy alone: the nearest atoms that are not bonded are named.
    EXPECT_TRUE(w.compute->check_collapse(-2e4));
    EXPECT_TRUE(w.compute->collapse_message().contains(QStringLiteral("O1 and H5, 5.506 Å")))
        << w.compute->collapse_message().toStdString();
    EXPECT_FALSE(w.compute->collapse_message().contains(QStringLiteral("-2")));

    // A hydrogen 0.4 Å from the other water's oxygen, bonded to its own
    // oxygen 5.6 Å away; the other hydrogen of its molecule beside them.
    const double ox = w.atom->get_x(3), oy = w.atom->get_y(3), oz = w.atom->get_z(3);
    w.place(1, ox - 0.4, oy, oz);
    w.place(2, ox - 1.0, oy + 0.9, oz);
    EXPECT_TRUE(w.compute->check_collapse(e));
    EXPECT_TRUE(w.compute->collapse_message().contains(QStringLiteral("H2 and O4")))
        << w.compute->collapse_message().toStdString();
    // A run that starts from that clash is there to resolve it.
    w.compute->watch_collapse();
    EXPECT_FALSE(w.compute->check_collapse(e));
    w.compute->end_calculation();
}

// Waters on a 4 Å grid, few (every pair compared) and many (a cell grid
// finds the near ones): none too close, then the first water's hydrogen put
// 0.4 Å from the last water's oxygen, which is named with it.
TEST(Collapse, CloseAtomsFoundInSmallAndLargeStructures)
{
    for (const int waters : {2, 40}) {
        SCOPED_TRACE(waters);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/waters.sdf");
        {
            std::ofstream f(path.toStdString());
            f << "waters\n\n\n" << std::setw(3) << 3 * waters << std::setw(3) << 2 * waters
              << "  0  0  0  0  0  0  0  0999 V2000\n";
            const double shape[3][3] = {{0, 0, 0}, {-0.7513, -0.1036, 0.6031}, {-0.3978, 0.3494, -0.8116}};
            for (int k = 0; k < waters; ++k)
                for (int a = 0; a < 3; ++a)
                    f << std::fixed << std::setprecision(4) << std::setw(10)
                      << shape[a][0] + 4.0 * (k % 4) << std::setw(10) << shape[a][1] + 4.0 * (k / 4 % 4)
                      << std::setw(10) << shape[a][2] + 4.0 * (k / 16) << (a ? " H" : " O")
                      << "   0  0  0  0  0  0  0  0  0  0  0  0\n";
            for (int k = 0; k < waters; ++k)
                for (int a = 2; a <= 3; ++a)
                    f << std::setw(3) << 3 * k + 1 << std::setw(3) << 3 * k + a << "  1  0\n";
            f << "M  END\n$$$$\n";
        }
        WaterPair w;
        w.finfo->clear_atom_data();
        w.finfo->set_read_file(QStringLiteral("waters.sdf"), path, 2);
        w.finfo->check_numstr();
        ASSERT_TRUE(w.finfo->readfile(1));
        ASSERT_EQ(w.atom->get_natom(), 3 * waters);
        ASSERT_TRUE(w.compute->setup_calculation());
        const double e = w.compute->energy();
        EXPECT_FALSE(w.compute->check_collapse(e)) << w.compute->collapse_message().toStdString();
        const int o = 3 * (waters - 1);
        w.place(1, w.atom->get_x(o) - 0.4, w.atom->get_y(o), w.atom->get_z(o));
        EXPECT_TRUE(w.compute->check_collapse(e));
        EXPECT_TRUE(w.compute->collapse_message().contains(QStringLiteral("H2 and O%1").arg(o + 1)))
            << w.compute->collapse_message().toStdString();
        w.compute->end_calculation();
    }
}

TEST(Collapse, MinimisationStopsNamingTheAtomsAndPutsTheStructureBack)
{
    WaterPair w;
    // A restraint pulls a hydrogen of one water onto the oxygen of the other
    // (the OPLS-AA water hydrogen has no van der Waals sphere).
    w.fixed->set_fixed_dist(1, 3, 0.0, 1e5);
    std::vector<double> xs, ys, zs;
    w.atom->save_coordinates(xs, ys, zs);
    w.compute->do_minimize();

    ASSERT_EQ(w.prompts.asked.size(), 1u);
    EXPECT_EQ(w.prompts.asked[0].title, QStringLiteral("Minimization Stopped"));
    EXPECT_TRUE(w.prompts.asked[0].text.contains(QStringLiteral("H2 and O4")))
        << w.prompts.asked[0].text.toStdString();
    const std::string log = w.log();
    EXPECT_EQ(log.find("Final Energy"), std::string::npos) << log;
    EXPECT_NE(log.find("Minimization stopped: "), std::string::npos) << log;
    for (int i = 0; i < w.atom->get_natom(); ++i) {
        EXPECT_DOUBLE_EQ(w.atom->get_x(i), xs[i]);
        EXPECT_DOUBLE_EQ(w.atom->get_y(i), ys[i]);
        EXPECT_DOUBLE_EQ(w.atom->get_z(i), zs[i]);
    }
}

TEST(Collapse, DynamicsEndsAtTheStepBeforeNamingTheAtoms)
{
    WaterPair w;
    // A hydrogen 0.7 Å from the other water's oxygen, drawn onto it.
    const double ox = w.atom->get_x(3), oy = w.atom->get_y(3), oz = w.atom->get_z(3);
    w.place(1, ox - 0.7, oy, oz);
    w.fixed->set_fixed_dist(1, 3, 0.0, 500.0);
    Dynam d(w.atom.get(), w.compute.get(), nullptr);
    d.set_timestep(0.1);
    d.set_runtime(2000);
    d.set_sample_temp(0.0);
    d.run_dynam();
    EXPECT_LT(d.get_steps_done(), 2000);
    ASSERT_EQ(w.prompts.asked.size(), 1u);
    const QString text = w.prompts.asked[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("H2 and O4"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("step %1").arg(d.get_steps_done())))
        << text.toStdString();
    // The store holds the step before: the two still at least 0.5 Å apart.
    const double dx = w.atom->get_x(1) - w.atom->get_x(3), dy = w.atom->get_y(1) - w.atom->get_y(3),
                 dz = w.atom->get_z(1) - w.atom->get_z(3);
    EXPECT_GE(std::sqrt(dx * dx + dy * dy + dz * dz), 0.5);
}

}  // namespace
