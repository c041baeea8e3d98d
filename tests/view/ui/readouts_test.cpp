// The words of the query read-outs and the labels, on small structures built
// in the store.

#include "support/gui_app.h"
#include "support/store_fixture.h"
#include "view/ui/readouts.h"

#include <gtest/gtest.h>

TEST(Readouts, GeneralNotationKeepsTheSignificantDigits)
{
    struct Case {
        double v;
        int digits;
        const char* text;
    };
    for (const Case& c : {Case{109.4712, 5, "109.47"}, Case{1.23456e-5, 5, "1.2346e-05"}, Case{12.3456, 3, "12.3"},
                          Case{2.0, 5, "2"}, Case{-0.1, 4, "-0.1"}, Case{123456.0, 5, "1.2346e+05"}})
        EXPECT_EQ(readouts::gnum(c.v, c.digits).toStdString(), c.text) << c.v;
}

TEST(Readouts, OneAtomShowsNearZeroCoordinatesAsAHundredth)
{
    StoreFixture s;
    Atom& a = *s.atom;
    a.make_atom("C", 0.00005, 12.3456, -0.5);
    a.make_atom("H", 1.0, 12.3456, -0.5);
    a.make_bond(0, 1, 1);
    const int q[4] = {0, -1, -1, -1};
    EXPECT_EQ(readouts::query_text(a, q, true).toStdString(), "xyz: 0.01  12.3  -0.5 Chrg: 0 Chiral: ?");
    const int none[4] = {-1, -1, -1, -1};
    EXPECT_TRUE(readouts::query_text(a, none, true).isEmpty());
}

TEST(Readouts, TwoHydrogensWithoutBondedNeighboursShowTheDistanceOnly)
{
    StoreFixture s;
    Atom& a = *s.atom;
    a.make_atom("H", 0, 0, 0);
    a.make_atom("H", 3, 4, 0);
    a.set_tkf_type(0, 5);
    a.set_tkf_type(1, 5);
    const int q[4] = {0, 1, -1, -1};
    EXPECT_EQ(readouts::query_text(a, q, true).toStdString(), "5 A");  // no neighbours at all
    a.make_atom("C", -1, 0, 0);
    a.make_atom("C", 3, 5, 0);
    a.make_bond(0, 2, 1);
    a.make_bond(1, 3, 1);
    EXPECT_EQ(readouts::query_text(a, q, false).toStdString(), "5 A");  // the carbons are not bonded
}
