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

#include <gtest/gtest.h>

#include <cmath>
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
