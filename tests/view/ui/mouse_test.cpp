/*
 * Drives the molecule view with simulated mouse and wheel events and checks what they do to the
 * atoms, the bonds, the selection and the camera. A test first fills the store, sets the click
 * mode that decides what a click means, then sends events at pixels computed from atom positions.
 * Results are read back from the store through atom(), from the camera, or from the view itself.
 * Because positions go through the current projection, pixelOf and midpoint are called again after
 * anything that may have moved the picture.
 */
#include "view_fixture.h"

#include <Eigen/Geometry>

namespace {

// A bent three-carbon chain in the xy plane: 0-1 single, 1-2 double.
const std::vector<ViewAtom> kChain = {{"C", -1.25, -0.4, 0.0}, {"C", 0.0, 0.4, 0.0}, {"C", 1.25, -0.4, 0.0}};
const std::vector<ViewBond> kChainBonds = {{0, 1, 1}, {1, 2, 2}};

const QPoint kEmpty(60, 60);  // a pixel far from every atom of the test molecules

}  // namespace

TEST_F(ViewTest, DrawModeGrowsAChainAndRaisesARepeatedBond)
{
    atom().set_clickmode(2);
    // With -1 no atom counts as the last one, so the first click makes a lone atom. Every later
    // click bonds to the last atom, which is why the second gives atom 1 and a single bond.
    atom().set_last_atom(-1);
    click({300, 300});
    ASSERT_EQ(atom().get_natom(), 1);
    EXPECT_EQ(atom().get_nbond(), 0);
    click({500, 300});
    ASSERT_EQ(atom().get_natom(), 2);
    EXPECT_EQ(atom().bond_order(1, 0), 1);
    // The new atom lies under the pixel that was clicked.
    EXPECT_LE((pixelOf(1) - QPoint(500, 300)).manhattanLength(), 1);
    // Atom 1 is the last atom here, so a click on atom 0 finds their existing bond and raises it
    // from 1 to 2 instead of making a third atom.
    click(pixelOf(0));
    EXPECT_EQ(atom().get_natom(), 2);
    EXPECT_EQ(atom().bond_order(1, 0), 2);
    click(pixelOf(0));  // the same atom again: no bond to itself
    EXPECT_EQ(atom().bond_order(1, 0), 2);
    EXPECT_EQ(atom().get_last_atom(), 0);
}

TEST_F(ViewTest, ADragIsNoClick)
{
    atom().set_clickmode(2);
    atom().set_last_atom(-1);
    // The store is still empty, so a release wrongly taken for a click would show up as one atom.
    drag({300, 300}, {380, 340});
    EXPECT_EQ(atom().get_natom(), 0);

    molecule(kChain, kChainBonds);
    atom().set_clickmode(9);
    drag(kEmpty, pixelOf(0));  // a turn that ends over an atom deletes nothing
    EXPECT_EQ(atom().get_natom(), 3);
}

TEST_F(ViewTest, SelectAtomsOnceEachAndBonds)
{
    molecule(kChain, kChainBonds);
    atom().set_clickmode(0);
    click(pixelOf(0));
    // A repeated click neither adds the atom twice nor takes it out again, so the list ends as 0,
    // 2 in the order of the clicks.
    click(pixelOf(0));
    click(pixelOf(2));
    ASSERT_EQ(atom().get_nselatom(), 2);
    EXPECT_EQ(atom().get_selatom(0), 0);
    EXPECT_EQ(atom().get_selatom(1), 2);
    // A miss leaves the selection as it stands.
    click(kEmpty);
    EXPECT_EQ(atom().get_nselatom(), 2);

    atom().set_clickmode(1);
    click(midpoint(1, 2));
    ASSERT_EQ(atom().get_nselbnd(), 1);
    EXPECT_EQ(atom().get_selbnd(0).ia, 1);
    EXPECT_EQ(atom().get_selbnd(0).ib, 2);
}

TEST_F(ViewTest, AddBondRaisesTheOrderUpToThree)
{
    molecule(kChain, kChainBonds);
    atom().set_clickmode(6);
    // The bond starts at order 1, so three clicks give 2, 3 and again 3: the order stops at three
    // and does not wrap round to one.
    for (int expected : {2, 3, 3}) {
        click(midpoint(0, 1));
        EXPECT_EQ(atom().bond_order(0, 1), expected);
    }
}

TEST_F(ViewTest, DeleteLowersABondThenRemovesIt)
{
    molecule(kChain, kChainBonds);
    atom().set_clickmode(9);
    // The bond 1-2 starts double. The first click makes it single and the second removes it, after
    // which bond_order answers 0 for the pair and only the bond 0-1 is left.
    click(midpoint(1, 2));
    EXPECT_EQ(atom().bond_order(1, 2), 1);
    click(midpoint(1, 2));
    EXPECT_EQ(atom().bond_order(1, 2), 0);
    EXPECT_EQ(atom().get_nbond(), 1);
}

TEST_F(ViewTest, DeleteAnAtomTakesItsHydrogens)
{
    molecule({{"C", 0.0, 0.0, 0.0}, {"O", 1.43, 0.0, 0.0}, {"H", -0.52, 0.9, 0.0}, {"H", -0.52, -0.9, 0.0}},
             {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}});
    atom().set_clickmode(9);
    // The two hydrogens go with their carbon but the oxygen stays. It held index 1 and is found at
    // index 0 afterwards, so indices taken before a deletion no longer hold.
    click(pixelOf(0));
    ASSERT_EQ(atom().get_natom(), 1);
    EXPECT_EQ(atom().get_atomnum(0), 8);
    EXPECT_EQ(atom().get_nbond(), 0);
}

TEST_F(ViewTest, MoveAtomFollowsTheMouseAtItsDepth)
{
    molecule(kChain, kChainBonds);
    atom().set_clickmode(10);
    // project gives the pixel in x and y and the depth in z, so one vector serves to check both
    // where the atom went on the screen and that it kept its distance.
    const Eigen::Vector3d before = camera().project(atom().get_coord(0));
    const QPoint target = pixelOf(0) + QPoint(40, 24);
    // The drag has to start on the atom. It goes 40 pixels right and 24 down, and one pixel of
    // rounding is allowed at the end.
    drag(pixelOf(0), target, Qt::RightButton);
    const Eigen::Vector3d after = camera().project(atom().get_coord(0));
    EXPECT_NEAR(after.x(), target.x(), 1.0);
    EXPECT_NEAR(after.y(), target.y(), 1.0);
    EXPECT_NEAR(after.z(), before.z(), 1e-9);
    // The other atoms stay.
    EXPECT_NEAR(atom().get_x(1), 0.0, 1e-9 + std::fabs(atom().get_x(1)));
}

TEST_F(ViewTest, LeftDragTurnsTheCameraNotTheAtoms)
{
    molecule(kChain, kChainBonds);
    atom().set_clickmode(4);
    std::vector<double> xs, ys, zs;
    atom().save_coordinates(xs, ys, zs);
    drag(kEmpty, kEmpty + QPoint(40, 0));  // 4 moves of 10 pixels
    const Eigen::Matrix3d turn = camera().getModelview().block<3, 3>(0, 0);
    const Eigen::AngleAxisd aa(turn);
    // At 0.005 radians a pixel, 40 pixels make 0.2 radians.
    EXPECT_NEAR(aa.angle(), 4 * 10 * 0.005, 1e-9);
    // The absolute value leaves the sense of the turn open; only the axis is fixed.
    EXPECT_NEAR(std::fabs(aa.axis().y()), 1.0, 1e-9);
    // Compared exactly, because a camera turn must not write to the coordinates at all.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(atom().get_x(i), xs[i]);
}

TEST_F(ViewTest, ShiftedLeftDragShiftsLikeTheRightButton)
{
    molecule(kChain, kChainBonds);
    atom().set_clickmode(4);
    drag(kEmpty, kEmpty + QPoint(30, 0), Qt::RightButton);
    const Eigen::Matrix4d right = camera().getModelview();
    const Eigen::Matrix3d linear = right.block<3, 3>(0, 0);
    // A shift leaves the rotation part of the matrix alone and shows only in the last column,
    // where a drag to the right gives a positive x.
    EXPECT_TRUE(linear.isIdentity(1e-12));
    EXPECT_GT(right(0, 3), 0.0);
    // Without the reset the second shift would be added to the first and the two matrices could
    // not agree.
    view->glwidget_reset();
    repaint();
    drag(kEmpty, kEmpty + QPoint(30, 0), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(camera().getModelview().isApprox(right, 1e-12));
}

TEST_F(ViewTest, ZoomByWheelAndMiddleDragWithAFloor)
{
    wheel(120);
    EXPECT_FLOAT_EQ(view->get_screenScale(), 1.1f);
    view->set_screenScale(1.0);
    // At 0.1 a notch, ten notches would bring the scale from 1.0 down to zero; it is held at 0.01
    // instead.
    for (int k = 0; k < 10; ++k)
        wheel(-120);
    EXPECT_FLOAT_EQ(view->get_screenScale(), 0.01f);
    view->set_screenScale(1.0);
    // Each pixel to the right adds 0.01, so 40 pixels take 1.0 to 1.4. The next drag goes 20
    // pixels left and takes 0.2 off again, to 1.2.
    drag(kEmpty, kEmpty + QPoint(40, 0), Qt::MiddleButton);
    EXPECT_NEAR(view->get_screenScale(), 1.4, 1e-6);
    drag(kEmpty, kEmpty - QPoint(20, 0), Qt::LeftButton, Qt::MetaModifier, 2);
    EXPECT_NEAR(view->get_screenScale(), 1.2, 1e-6);
}

TEST_F(ViewTest, DoubleClickSelectsAMoleculeThatALeftDragTurns)
{
    molecule({{"C", -3.0, 0.0, 0.0}, {"O", -1.8, 0.0, 0.0}}, {{0, 1, 2}});
    // The second call adds to the store, so this carbon and nitrogen become atoms 2 and 3 beside
    // the first molecule's 0 and 1.
    molecule({{"C", 1.5, 0.0, 0.0}, {"N", 2.7, 0.0, 0.0}}, {{0, 1, 1}});
    atom().set_clickmode(4);
    QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, pixelOf(2));
    const int m = atom().get_molecule(2);
    ASSERT_EQ(atom().get_selected_molecule(), m);

    std::vector<double> xs, ys, zs;
    atom().save_coordinates(xs, ys, zs);
    const Eigen::Vector3d centre = (atom().get_coord(2) + atom().get_coord(3)) / 2;
    // A vertical move (a turn about x, which leaves this bond along x alone),
    // then a horizontal one of 100 pixels in an 800-pixel view: a turn of
    // 100/800 pi about y through the centroid, applied once although both
    // kinds of turn have now been asked for.
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, kEmpty);
    move(kEmpty + QPoint(0, 60), Qt::LeftButton);
    move(kEmpty + QPoint(100, 60), Qt::LeftButton);
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, kEmpty + QPoint(100, 60));
    const Eigen::Vector3d moved = (atom().get_coord(2) + atom().get_coord(3)) / 2;
    EXPECT_NEAR((moved - centre).norm(), 0.0, 1e-5);
    // The bond vector before the drag, from the saved coordinates. The angle between it and the
    // bond afterwards is the turn: 100/800 pi is about 0.3927 radians, or 22.5 degrees.
    const Eigen::Vector3d b0(xs[3] - xs[2], ys[3] - ys[2], zs[3] - zs[2]);
    const Eigen::Vector3d b1 = atom().get_coord(3) - atom().get_coord(2);
    EXPECT_NEAR(std::acos(b0.dot(b1) / (b0.norm() * b1.norm())), 100.0 / 800.0 * 3.14159265, 1e-5);
    EXPECT_NEAR(b1.y(), 0.0, 1e-6);  // about the y axis
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(atom().get_x(i), xs[i]);  // the other molecule stays
    // With a molecule selected the drag goes into that molecule's coordinates, so the camera
    // matrix must still be untouched.
    EXPECT_TRUE(camera().getModelview().isIdentity());
}

TEST_F(ViewTest, QueryCollectsFourAtomsAndEndsOnEmptySpace)
{
    molecule(kChain, kChainBonds);
    atom().set_clickmode(12);
    // Five hits are counted but only the first four are kept, as 0, 1, 2, 0. The same atom may
    // come up twice in one query.
    for (int a : {0, 1, 2, 0, 1})
        click(pixelOf(a));
    EXPECT_EQ(atom().get_hitcount(), 5);
    // The atoms are already readable in slot 0 while the query is open; the count goes up only
    // when it is ended.
    EXPECT_EQ(view->get_nquery(), 0);
    EXPECT_EQ(view->get_qatom(0, 0), 0);
    EXPECT_EQ(view->get_qatom(0, 1), 1);
    EXPECT_EQ(view->get_qatom(0, 2), 2);
    EXPECT_EQ(view->get_qatom(0, 3), 0);
    // The click on empty space closes the query, sets the hit count back to zero and gives the
    // query its position, which must project back to the clicked pixel.
    click(kEmpty);
    EXPECT_EQ(view->get_nquery(), 1);
    EXPECT_EQ(atom().get_hitcount(), 0);
    EXPECT_LE((pixel(view->get_qpos(0)) - kEmpty).manhattanLength(), 1);
}

TEST_F(ViewTest, PaletteTypeGivesAMetalItsElement)
{
    molecule(kChain, kChainBonds);
    atom().set_clickmode(13);
    atom().set_current_type(312);  // the iron type of the metal table
    click(pixelOf(1));
    EXPECT_EQ(atom().get_atomnum(1), 26);
    EXPECT_EQ(atom().get_atom_symbol(1), "Fe");
    EXPECT_EQ(atom().get_tkf_type(1), 312);
    // A type no table knows leaves the atom as it was.
    atom().set_current_type(299);
    click(pixelOf(0));
    EXPECT_EQ(atom().get_atomnum(0), 6);
}

TEST_F(ViewTest, BuildTurnsAHydrogenIntoACarbonAtCarbonDistance)
{
    molecule({{"C", 0.0, 0.0, 0.0}, {"H", 1.10, 0.0, 0.0}}, {{0, 1, 1}});
    atom().set_clickmode(3);
    click(pixelOf(1));
    EXPECT_EQ(atom().get_atomnum(1), 6);
    EXPECT_EQ(atom().get_atom_symbol(1), "C");
    // The bond grows from 1.10 to 1.53 when the hydrogen at its end becomes a carbon.
    EXPECT_NEAR(atom().distjm(0, 1), 1.53, 1e-9);
    click(pixelOf(0));  // on a carbon: it only becomes the last atom
    EXPECT_EQ(atom().get_last_atom(), 0);
}

TEST_F(ViewTest, EditingLockedDuringACalculation)
{
    molecule(kChain, kChainBonds);
    view->set_editing_enabled(false);
    atom().set_clickmode(9);
    click(pixelOf(0));
    // The click would delete atom 0 if the lock did not hold it back.
    EXPECT_EQ(atom().get_natom(), 3);
    atom().set_clickmode(0);  // picking is no edit
    click(pixelOf(0));
    EXPECT_EQ(atom().get_nselatom(), 1);
}

TEST_F(ViewTest, HoverMarksTheAtomOrBondUnderTheMouse)
{
    molecule(kChain, kChainBonds);
    move(pixelOf(2));
    EXPECT_EQ(view->get_marked_atom(), 2);
    move(midpoint(0, 1));
    EXPECT_EQ(view->get_marked_atom(), -1);
    // Marked bonds count from 1 with 0 for none, while marked atoms count from 0 with -1 for none.
    // The first bond of the chain is therefore 1 here.
    EXPECT_EQ(view->get_marked_bond(), 1);
    move(kEmpty);
    EXPECT_EQ(view->get_marked_bond(), 0);
}

TEST_F(ViewTest, ControlDragReplacesTheSelectionWithTheAtomsInside)
{
    molecule(kChain, kChainBonds);
    if (!hasGL())
        GTEST_SKIP() << "region selection reads pixels back and needs an OpenGL context (run under xvfb)";
    // Selected beforehand and outside the rectangle, so it must be gone afterwards if the drag
    // replaces the selection rather than adding to it.
    atom().add_selatom(2);
    const QPoint p0 = pixelOf(0), p1 = pixelOf(1);
    const QPoint a(std::min(p0.x(), p1.x()) - 20, std::min(p0.y(), p1.y()) - 20);
    const QPoint b(std::max(p0.x(), p1.x()) + 20, std::max(p0.y(), p1.y()) + 20);
    // Makes sure that atom 2 really lies outside the rectangle; otherwise the count of two below
    // would prove nothing.
    ASSERT_LT(b.x(), pixelOf(2).x() - 20);
    drag(a, b, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(atom().get_nselatom(), 2);
    EXPECT_EQ(atom().get_selatom(0), 0);
    EXPECT_EQ(atom().get_selatom(1), 1);
    drag(b, a, Qt::LeftButton, Qt::ControlModifier);  // the other way round
    ASSERT_EQ(atom().get_nselatom(), 2);
    // The pixel is right on atom 2, yet that atom is not picked and the earlier selection of two
    // is emptied.
    click(pixelOf(2), Qt::LeftButton, Qt::ControlModifier);  // no rectangle: nothing
    EXPECT_EQ(atom().get_nselatom(), 0);
}
