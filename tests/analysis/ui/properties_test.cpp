#include "analysis/ui/dlgProperties.h"
#include "compute/compute.h"
#include "model/fix.h"
#include "params/field.h"
#include "support/gui_app.h"
#include "support/store_fixture.h"

#include <QCheckBox>

#include <gtest/gtest.h>

class PropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.atom->increment_molecule();
        s.atom->make_atom("O", 0.0, 0.0, 0.0);
        s.atom->make_atom("H", 0.757, 0.586, 0.0);
        s.atom->make_atom("H", -0.757, 0.586, 0.0);
        s.atom->make_bond(0, 1, 1);
        s.atom->make_bond(0, 2, 1);
        s.ff->set_field(7);
    }
    StoreFixture s;
    Fixed fixed;
    Compute compute{s.atom.get(), s.ff.get(), s.params.get(), &fixed, nullptr, nullptr};
    dlgProperties panel{nullptr, s.atom.get(), &compute};
};

TEST_F(PropertiesTest, PlainStructureShowsZerosAndNoData)
{
    panel.init();
    panel.update();
    EXPECT_EQ(panel.value_text(0), "untitled");
    EXPECT_EQ(panel.value_text(1), "H2O");
    EXPECT_EQ(panel.value_text(2), QString::number(compute.molecular_weight(), 'g', 6));
    EXPECT_EQ(panel.value_text(3), "3");
    for (int row : {4, 5, 7, 8})
        EXPECT_EQ(panel.value_text(row), "0") << row;
    EXPECT_EQ(panel.value_text(6), "MMFF94");
    EXPECT_EQ(panel.value_text(9), "X: 0 Y: 0 Z: 0");
    for (int k = 0; k < 6; ++k)
        EXPECT_FALSE(panel.box(k)->isChecked());
}

TEST_F(PropertiesTest, SettersShowAtTheNextUpdate)
{
    panel.setQMEnergy(-1234.56789);
    panel.setDipX(1.23456);
    panel.setMMEnergy(-3.5);
    panel.setIR(true);
    EXPECT_EQ(panel.value_text(4), "");  // nothing shown before update
    panel.update();
    EXPECT_EQ(panel.value_text(4), "-1234.57");
    EXPECT_EQ(panel.value_text(5), "-3.5");
    EXPECT_TRUE(panel.value_text(9).startsWith("X: 1.23 "));
    EXPECT_TRUE(panel.box(1)->isChecked());
    panel.box(1)->setChecked(false);  // a user's click lasts until the next update
    panel.update();
    EXPECT_TRUE(panel.box(1)->isChecked());
    panel.init();
    EXPECT_EQ(panel.value_text(4), "-1234.57");  // labels keep their text until update
    panel.update();
    EXPECT_EQ(panel.value_text(4), "0");
}

TEST_F(PropertiesTest, FieldNamesAndLogP)
{
    const struct {
        int id;
        const char* name;
    } table[] = {{1, "TKF"}, {3, "MM3"}, {7, "MMFF94"}, {9, "OPLSAA"}, {8, "OPLSUA"}, {10, "OPLSUA"}};
    for (const auto& row : table) {
        s.ff->set_field_type(row.id);
        panel.update();
        EXPECT_EQ(panel.value_text(6), row.name) << row.id;
    }
    // Water's oxygen belongs to no logP class: the page says so instead of a
    // figure.
    EXPECT_EQ(panel.value_text(10), "no logP: atom 1 (O, type 6) belongs to no atom class");
}
