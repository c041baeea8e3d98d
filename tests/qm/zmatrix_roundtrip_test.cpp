// Z-matrices written for Gaussian and MOPAC and read back: the structure
// written, also when atoms lie on a line (nitriles, alkynes, allenes,
// polyynes, linear metal fragments) and when the first rows do.
#include "qm/qm_input_fixture.h"

#include "formats/records.h"
#include "geometry/zmatrix.h"
#include "qm/qmfiles.h"

namespace {

// The written atoms in the row order of the z-matrix (dummy rows left out).
std::vector<Point> in_row_order(const Atom& a)
{
    const records::Numbering n = records::number_atoms(a, false);
    std::vector<zmatrix::Row> rows;
    QString why;
    EXPECT_TRUE(zmatrix::build(a, n.atoms, n.number, false, rows, &why));
    std::vector<Point> p;
    for (const auto& r : rows)
        if (!r.dummy)
            p.push_back({a.get_atomnum(r.atom), a.get_x(r.atom), a.get_y(r.atom), a.get_z(r.atom)});
    return p;
}

// Writes the store as a Gaussian and as a MOPAC z-matrix, reads each back
// and returns the worse best-fit RMSD against `expected`.
double written_and_read(Hub& h, const std::vector<Point>& expected, std::string& text)
{
    double worst = 0.0;
    const std::string g = h.out("z.gjf");
    h.hub->initialize_gaussian_data();
    h.hub->set_keywords("# HF/STO-3G");
    h.hub->set_zmat(true);
    if (!qmfiles::write_gauss(*h.hub, g, h.atom.get()))
        return 1e9;
    Hub gin;
    if (!gin.read(g, ftype::GAUSS_INPUT))
        return 1e9;
    worst = std::max(worst, best_fit_rmsd(points(*gin.atom), expected));
    const std::string m = h.out("z.mop");
    if (!qmfiles::write_mopac(*h.hub, m, h.atom.get(), "PM7 1SCF", "", "t", false))
        return 1e9;
    Hub min;
    if (!min.read(m, ftype::MOPAC_INPUT))
        return 1e9;
    worst = std::max(worst, best_fit_rmsd(points(*min.atom), expected));
    text = Hub::slurp(g) + Hub::slurp(m);
    return worst;
}

}  // namespace

TEST(ZmatrixRoundTrip, EveryMoleculeOfTheSetIsTheStructureWritten)
{
    const std::vector<std::string> titles = sdf_titles(zmatrix_set());
    ASSERT_GE(titles.size(), 300u);
    int withDummy = 0;
    for (size_t k = 0; k < titles.size(); ++k) {
        Hub h;
        ASSERT_TRUE(h.read(zmatrix_set(), ftype::SDF, static_cast<int>(k) + 1)) << titles[k];
        ASSERT_EQ(h.atom->get_nselatom(), 0);
        std::string text;
        EXPECT_LE(written_and_read(h, points(*h.atom), text), 0.01) << titles[k] << "\n" << text;
        withDummy += text.find("\n  X  2") != std::string::npos;

        // The same from three picked atoms, which may lie on one line.
        if (h.atom->get_natom() >= 4) {
            for (int i = 0; i < 3; ++i)
                h.atom->add_selatom(i);
            EXPECT_LE(written_and_read(h, in_row_order(*h.atom), text), 0.01)
                << titles[k] << " from picked atoms\n" << text;
        }
    }
    // Molecules whose first three atoms lie on a line take a dummy row.
    EXPECT_GT(withDummy, 20);
}
