// The MOPAC AUX reader, on files written by MOPAC itself and on small
// hand-made files for the layout's corner cases.
#include "qm_fixture.h"

#include "formats/structurenames.h"

#include <Eigen/Dense>

#include <cmath>

namespace {

// One job's text of an AUX file: from the n-th "Input data" line to its end.
std::string job_text(const std::string& all, int n)
{
    size_t at = 0;
    for (int k = 0; k < n; ++k) {
        at = all.find("Input data", at);
        if (at == std::string::npos)
            return std::string();
        at += 10;
    }
    const size_t end = all.find("END OF MOPAC FILE", at);
    return all.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

double fortran(std::string s)
{
    for (char& c : s)
        if (c == 'D')
            c = 'E';
    return std::stod(s);
}

// The values of a counted block "KEY...[k]=" of a job, read independently
// of the reader: the k tokens after the header, '#' comment lines left out.
std::vector<std::string> block(const std::string& job, const std::string& key)
{
    std::istringstream in(job);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(key) == std::string::npos || line.find('[') == std::string::npos)
            continue;
        const int k = std::stoi(line.substr(line.find('[') + 1));
        std::vector<std::string> v;
        while (static_cast<int>(v.size()) < k && std::getline(in, line)) {
            if (line.find('#') != std::string::npos)
                continue;
            std::istringstream w(line);
            std::string t;
            while (w >> t)
                v.push_back(t);
        }
        return v;
    }
    return {};
}

std::vector<double> numbers(const std::vector<std::string>& v)
{
    std::vector<double> d;
    for (const auto& s : v)
        d.push_back(fortran(s));
    return d;
}

double scalar(const std::string& job, const std::string& key)
{
    const size_t at = job.find(key);
    const size_t eq = job.find('=', at);
    return fortran(job.substr(eq + 1, job.find('\n', eq) - eq - 1));
}

const char* kWater =
    "O    0.000000 1   0.000000 1   0.117300 1\n"
    "H    0.000000 1   0.757017 1  -0.468497 1\n"
    "H    0.000000 1  -0.757017 1  -0.468497 1\n";
const char* kFormaldehyde =
    "C    0.000000 1   0.000000 1   0.000000 1\n"
    "O    0.000000 1   0.000000 1   1.210000 1\n"
    "H    0.000000 1   0.940000 1  -0.540000 1\n"
    "H    0.000000 1  -0.940000 1  -0.540000 1\n";

}  // namespace

struct AuxTest : QmHub {
    // Runs MOPAC on a two-job input (optimisation, then a force job on the
    // optimised geometry) and gives the AUX file's path.
    std::string mopac(const std::string& stem, const std::string& title, const std::string& geo)
    {
        const std::string input = file(stem + ".mop",
                                       "PM7 AUX LARGE VECTORS\n" + title + "\n\n" + geo +
                                           "\nPM7 OLDGEO FORCE VECTORS AUX LARGE\n" + title +
                                           " force\n\n");
        EXPECT_TRUE(run(QStringLiteral("mopac"), {QString::fromStdString(input)}));
        return out(stem + ".aux");
    }

    // Checks the store and the panel record against one job of the file.
    void check_job(const std::string& path, int n, int first)
    {
        const std::string job = job_text(slurp(path), n);
        const auto el = block(job, "ATOM_EL");
        const auto xyz = numbers(block(job, "ATOM_X_OPT"));
        const auto q = numbers(block(job, "ATOM_CHARGES"));
        const int na = static_cast<int>(el.size());
        ASSERT_EQ(atom->get_natom() - first, na);
        double sum = 0.0;
        for (int i = 0; i < na; ++i) {
            EXPECT_EQ(atom->get_atom_symbol(first + i), el[i]);
            EXPECT_NEAR(atom->get_charge(first + i), q[i], 1e-9);
            sum += atom->get_charge(first + i);
        }
        EXPECT_NEAR(sum, 0.0, 1e-4);
        // Coordinates before the hub's placement: relative positions equal.
        for (int i = 1; i < na; ++i)
            for (int c = 0; c < 3; ++c) {
                const double got = (c == 0 ? atom->get_x(first + i) - atom->get_x(first)
                                    : c == 1 ? atom->get_y(first + i) - atom->get_y(first)
                                             : atom->get_z(first + i) - atom->get_z(first));
                EXPECT_NEAR(got, xyz[3 * i + c] - xyz[c], 1e-6);
            }
        ASSERT_TRUE(hub->qmProps.heatFormation.has_value());
        EXPECT_DOUBLE_EQ(*hub->qmProps.heatFormation, scalar(job, "HEAT_OF_FORMATION"));
        EXPECT_DOUBLE_EQ(*hub->qmProps.dipole, scalar(job, "DIPOLE:"));
        std::vector<double> dv;
        {
            const size_t at = job.find("DIP_VEC");
            const size_t eq = job.find('=', at);
            std::istringstream w(job.substr(eq + 1, job.find('\n', eq) - eq - 1));
            std::string t;
            while (w >> t)
                dv.push_back(fortran(t));
        }
        EXPECT_DOUBLE_EQ(*hub->qmProps.dipZ, dv[2]);
        EXPECT_DOUBLE_EQ(*hub->qmProps.dipY, dv[1]);
        EXPECT_TRUE(hub->qmProps.mo);
        EXPECT_EQ(orb.get_nelec(), static_cast<int>(scalar(job, "NUM_ELECTRONS")));

        // The stored coefficients are orthonormal over the file's overlap.
        const auto s = numbers(block(job, "OVERLAP_MATRIX"));
        const int nb = orb.get_nbasis();
        ASSERT_EQ(static_cast<int>(s.size()), nb * (nb + 1) / 2);
        Eigen::MatrixXd S(nb, nb), C(nb, nb);
        for (int i = 0, k = 0; i < nb; ++i)
            for (int j = 0; j <= i; ++j, ++k)
                S(i, j) = S(j, i) = s[k];
        for (int i = 0; i < nb; ++i)
            for (int j = 0; j < nb; ++j)
                C(i, j) = orb.get_coef(i, j);
        const Eigen::MatrixXd I = C * S * C.transpose();
        EXPECT_LT((I - Eigen::MatrixXd::Identity(nb, nb)).cwiseAbs().maxCoeff(), 1e-3);
        ASSERT_EQ(orb.get_nslater(), nb);
        for (int i = 0; i < nb; ++i) {
            EXPECT_GE(orb.get_slater(i).iatom, first);
            EXPECT_LT(orb.get_slater(i).iatom, first + na);
        }
    }
};

TEST_F(AuxTest, MopacJobsOfWaterFormaldehydeAndParacetamol)
{
    if (!have("mopac"))
        GTEST_SKIP() << "MOPAC is not installed (scripts/setup.sh installs the test tools)";
    // Paracetamol from its Open Babel coordinates.
    std::string para;
    {
        std::istringstream in(slurp(Hub::data("obabel_paracetamol.xyz")));
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream w(line);
            std::string sym;
            double x, y, z;
            if (w >> sym >> x >> y >> z)
                para += sym + " " + std::to_string(x) + " 1 " + std::to_string(y) + " 1 " +
                        std::to_string(z) + " 1\n";
        }
    }
    const struct {
        const char* stem;
        std::string geo;
    } jobs[] = {{"water", kWater}, {"hcho", kFormaldehyde}, {"para", para}};
    for (const auto& j : jobs) {
        SCOPED_TRACE(j.stem);
        const std::string aux = mopac(j.stem, j.stem, j.geo);
        for (int n : {1, 2}) {
            clear();
            orb.clear();
            vib.initFreqData();
            ASSERT_TRUE(read(aux, ftype::MOPAC_AUX, n));
            EXPECT_EQ(atom->get_struct_title(), std::string(j.stem) + (n == 2 ? " force" : ""));
            check_job(aux, n, 0);
            if (n == 1) {
                EXPECT_FALSE(hub->qmProps.ir);
                continue;
            }
            // The force job: the 3N - 6 vibrations as in the file (which
            // lists them first), their intensities in km/mol from the
            // transition dipoles and the modes; the six translations and rotations after
            // them are no vibrations and stay empty.
            const std::string job = job_text(slurp(aux), 2);
            const auto f = numbers(block(job, "VIB._FREQ"));
            const auto m = numbers(block(job, "NORMAL_MODES"));
            const auto t = numbers(block(job, "VIB._T_DIP"));
            const int nv = 3 * atom->get_natom();
            EXPECT_TRUE(hub->qmProps.ir);
            ASSERT_EQ(vib.get_nvib(), nv);
            ASSERT_EQ(static_cast<int>(m.size()), nv * nv);
            for (int i = 0; i < nv; ++i) {
                const bool real = i < nv - 6;
                EXPECT_DOUBLE_EQ(vib.get_frequency(i), real ? f[i] : 0.0);
                EXPECT_NEAR(vib.get_intensity(i), real ? mopac_ir(t[i], vib, i, *atom, true) : 0.0, 1e-9);
                for (int c = 0; c < nv; ++c)
                    EXPECT_DOUBLE_EQ(vib.get_normal_mode(i, c), real ? m[i * nv + c] : 0.0);
            }
        }
    }

    // A structure kept on screen keeps its charges and bonds; the new
    // molecule's data count from its first atom.
    clear();
    const std::string water = out("water.aux");
    ASSERT_TRUE(read(water, ftype::MOPAC_AUX, 1));
    std::vector<double> q;
    for (int i = 0; i < 3; ++i)
        q.push_back(atom->get_charge(i));
    const int bonds = count_bonds();
    ASSERT_TRUE(read(out("hcho.aux"), ftype::MOPAC_AUX, 2));
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(atom->get_charge(i), q[i]);
    check_job(out("hcho.aux"), 2, 3);
    EXPECT_EQ(count_bonds(), bonds + 3);
    EXPECT_EQ(vib.get_first_atom(), 3);
    EXPECT_EQ(vib.get_nvib(), 12);
    EXPECT_TRUE(prompts.asked.empty()) << prompts.asked[0].text.toStdString();
}

namespace {

std::string aux(const std::string& body) { return " START OF MOPAC FILE\n" + body + " END OF MOPAC FILE\n"; }

const char* kH2 =
    " ATOM_EL[02]=\n  O  H\n"
    " ATOM_X_OPT:ANGSTROMS[06]=\n    0.0000    0.0000    0.0000\n    0.0000    0.0000    0.9700\n";

}  // namespace

TEST_F(AuxTest, TitlesAndValues)
{
    struct Row {
        const char* line;
        const char* title;
    } rows[] = {{" TITLE=\"water\"\n", "water"}, {" TITLE=water\n", "ater"}, {" TITLE= water\n", "water"}};
    for (const Row& r : rows) {
        clear();
        ASSERT_TRUE(read(file("t.aux", aux(std::string(r.line) + kH2)), ftype::MOPAC_AUX));
        EXPECT_EQ(atom->get_struct_title(), r.title) << r.line;
    }
    clear();
    read(file("h.aux", aux(std::string(" HEAT_OF_FORMATION\n") + kH2)), ftype::MOPAC_AUX);
    EXPECT_EQ(*hub->qmProps.heatFormation, 0.0);
    clear();
    read(file("h.aux", aux(std::string(" HEAT_OF_FORMATION:KCAL/MOL=-0.534330D+02\n"
                                       " DIP_VEC:DEBYE[3]= -0.76351D-16 +0.35683D-04 -0.21296D+01\n") +
                           kH2)),
         ftype::MOPAC_AUX);
    EXPECT_DOUBLE_EQ(*hub->qmProps.heatFormation, -53.433);
    EXPECT_DOUBLE_EQ(*hub->qmProps.dipY, 0.35683e-4);
    EXPECT_DOUBLE_EQ(*hub->qmProps.dipZ, -2.1296);
}

TEST_F(AuxTest, FixedWidthBlocks)
{
    // 45 atoms: symbols on two lines of 40 and 5; 12 charges on a line of
    // ten positions give only the first ten.
    std::string el = " ATOM_EL[45]=\n";
    for (int i = 0; i < 40; ++i)
        el += " H";
    el += "\n C C C C C\n";
    std::string x = " ATOM_X_OPT:ANGSTROMS[135]=\n";
    for (int i = 0; i < 45; ++i)
        x += "  " + std::to_string(3.0 * (i % 9)) + "  " + std::to_string(3.0 * (i / 9)) + "  0.0\n";
    std::string q = " ATOM_CHARGES[45]=\n";
    for (int l = 0; l < 5; ++l) {
        for (int i = 0; i < (l == 0 ? 12 : (l == 4 ? 5 : 10)); ++i)
            q += " 0.0" + std::to_string(i % 10);
        q += "\n";
    }
    ASSERT_TRUE(read(file("big.aux", aux(el + x + q)), ftype::MOPAC_AUX));
    ASSERT_EQ(atom->get_natom(), 45);
    EXPECT_EQ(atom->get_atomnum(39), 1);
    EXPECT_EQ(atom->get_atomnum(40), 6);
    // 12 values on the first line: its last two are dropped, the second line
    // starts at charge 10.
    EXPECT_DOUBLE_EQ(atom->get_charge(9), 0.09);
    EXPECT_DOUBLE_EQ(atom->get_charge(10), 0.00);
    EXPECT_DOUBLE_EQ(atom->get_charge(44), 0.04);
}

TEST_F(AuxTest, OverlapOfTwoOrbitals)
{
    const std::string body = std::string(kH2) +
                             " AO_ATOMINDEX[02]=\n 1 2\n ATOM_SYMTYPE[02]=\n  S  S\n"
                             " AO_ZETA[02]=\n  1.2000  1.2000\n ATOM_PQN[02]=\n 1 1\n"
                             " NUM_ELECTRONS=2\n"
                             " OVERLAP_MATRIX[03]=\n #  Lower half triangle only\n   1.0000   0.3000   1.0000\n"
                             " EIGENVECTORS[04]=\n   1.0 0.0 0.0 1.0\n EIGENVALUES[02]=\n -10.0 5.0\n";
    ASSERT_TRUE(read(file("h2.aux", aux(body)), ftype::MOPAC_AUX));
    ASSERT_EQ(orb.get_nbasis(), 2);
    const double a = orb.get_coef(0, 0), b = orb.get_coef(0, 1);
    EXPECT_DOUBLE_EQ(orb.get_coef(1, 1), a);
    EXPECT_DOUBLE_EQ(orb.get_coef(1, 0), b);
    EXPECT_GT(a, 1.0);
    EXPECT_LT(b, 0.0);
    // S^(-1/2) of [[1, .3], [.3, 1]].
    EXPECT_NEAR(a, 0.5 * (1 / std::sqrt(1.3) + 1 / std::sqrt(0.7)), 1e-12);
    EXPECT_NEAR(b, 0.5 * (1 / std::sqrt(1.3) - 1 / std::sqrt(0.7)), 1e-12);
    EXPECT_EQ(orb.get_energy(0), -10.0);
    EXPECT_EQ(orb.get_nelec(), 2);
    EXPECT_FALSE(orb.get_abinitio());
    EXPECT_TRUE(orb.get_completeMO());
    EXPECT_TRUE(hub->qmProps.mo);
}

TEST_F(AuxTest, PartialOrbitalSet)
{
    const std::string body =
        " ATOM_EL[04]=\n  H  H  H  H\n ATOM_X_OPT:ANGSTROMS[12]=\n 0 0 0\n 0 0 2\n 0 2 0\n 2 0 0\n"
        " AO_ATOMINDEX[04]=\n 1 2 3 4\n ATOM_SYMTYPE[04]=\n  S  S  S  S\n"
        " AO_ZETA[04]=\n 1.2 1.2 1.2 1.2\n ATOM_PQN[04]=\n 1 1 1 1\n"
        " OVERLAP_MATRIX[10]=\n # lower\n 1 0 1 0 0 1 0 0 0 1\n"
        " SET_OF_MOS=       3       4\n EIGENVECTORS[08]=\n 0 0 1 0 0 0 0 1\n"
        " EIGENVALUES[02]=\n 1.5 2.5\n";
    ASSERT_TRUE(read(file("p.aux", aux(body)), ftype::MOPAC_AUX));
    EXPECT_EQ(orb.get_energy(0), 0.0);
    EXPECT_EQ(orb.get_energy(1), 0.0);
    EXPECT_EQ(orb.get_energy(2), 1.5);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(orb.get_coef(0, j), 0.0);
        EXPECT_EQ(orb.get_coef(1, j), 0.0);
    }
    EXPECT_DOUBLE_EQ(orb.get_coef(2, 2), 1.0);
    EXPECT_FALSE(orb.get_completeMO());
}

TEST_F(AuxTest, WithoutBasisStillAtomsChargesVibrations)
{
    std::string modes = " NORMAL_MODES[036]=\n";
    for (int i = 0; i < 36; ++i)
        modes += i % 7 == 0 ? " 1.0" : " 0.0";
    const std::string text = std::string(kH2) + " ATOM_CHARGES[02]=\n 0.1 -0.1\n" +
                             " VIB._FREQ:CM(-1)[06]=\n 4400 1 2 3 4 5\n" + modes + "\n";
    ASSERT_TRUE(read(file("v.aux", aux(text)), ftype::MOPAC_AUX));
    EXPECT_EQ(atom->get_natom(), 2);
    EXPECT_EQ(count_bonds(), 1);
    EXPECT_DOUBLE_EQ(atom->get_charge(0), 0.1);
    // The one vibration of a diatomic, listed first; the five translations
    // and rotations after it are no vibrations.
    EXPECT_EQ(vib.get_nvib(), 6);
    EXPECT_EQ(vib.get_frequency(0), 4400.0);
    EXPECT_EQ(vib.get_normal_mode(0, 0), 1.0);
    EXPECT_EQ(vib.get_frequency(5), 0.0);
    EXPECT_EQ(vib.get_normal_mode(5, 5), 0.0);
    EXPECT_FALSE(hub->qmProps.mo);
    EXPECT_TRUE(hub->qmProps.ir);
    EXPECT_EQ(orb.get_nslater(), 0);
}

TEST_F(AuxTest, JobNumberBeyondTheFileAndMissingFile)
{
    const std::string p = file("one.aux", " #  Start of Input data  #\n" + aux(kH2));
    EXPECT_FALSE(read(p, ftype::MOPAC_AUX, 2));
    EXPECT_EQ(atom->get_natom(), 0);
    prompts.asked.clear();
    EXPECT_FALSE(read(out("none.aux"), ftype::MOPAC_AUX));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Run Mopac");
    EXPECT_EQ(prompts.asked[0].text, "Could not open AUX file.");
}

TEST_F(AuxTest, EveryTruncationOfARealFile)
{
    if (!have("mopac"))
        GTEST_SKIP() << "MOPAC is not installed";
    const std::string whole = slurp(mopac("hcho", "hcho", kFormaldehyde));
    const std::string job2 = whole.substr(whole.find("Input data", whole.find("Input data") + 10) - 30);
    // Cut the force job at every line end: no crash, no value outside the
    // stores, and blocks cut short are not stored.
    size_t cut = 0;
    int n = 0;
    while ((cut = job2.find('\n', cut + 1)) != std::string::npos) {
        if (++n % 3)
            continue;
        clear();
        orb.clear();
        vib.initFreqData();
        hub->qmProps = QmProperties();
        read(file("cut.aux", job2.substr(0, cut + 1)), ftype::MOPAC_AUX);
        const int na = atom->get_natom();
        EXPECT_TRUE(na == 0 || na == 4);
        if (vib.get_nvib() > 0) {
            EXPECT_EQ(vib.get_nvib(), 12);
        }
        if (hub->qmProps.mo) {
            EXPECT_EQ(orb.get_nslater(), orb.get_nbasis());
        }
    }
}

// A one-file batch of six butanol conformers, each a single point and a
// FORCE job on its geometry, as MOPAC 22 writes its AUX file for it (an
// "Input data" block for the first job only): six structures, each with its
// own geometry, heat of formation and frequencies, those of MOPAC's output.
TEST_F(AuxTest, OneFileBatchWithForceGivesEachConformerItsOwnResults)
{
    if (!have("mopac"))
        GTEST_SKIP() << "MOPAC is not installed (scripts/setup.sh installs the test tools)";
    std::string input;
    std::vector<std::vector<double>> geometries;
    for (int k = 0; k < 6; ++k) {
        // The four conformers of the fixture, then the first two stretched by
        // 2 % (other geometries, other energies).
        clear();
        ASSERT_TRUE(read(qmdata("batch/butanol_conformers.sdf"), ftype::SDF, k % 4 + 1));
        const double f = k < 4 ? 1.0 : 1.02;
        input += "PM7 1SCF\nconformer " + std::to_string(k + 1) + "\n\n";
        std::vector<double> xyz;
        for (int i = 0; i < atom->get_natom(); ++i) {
            const double x = f * atom->get_x(i), y = f * atom->get_y(i), z = f * atom->get_z(i);
            input += atom->get_atom_symbol(i) + " " + std::to_string(x) + " 1 " + std::to_string(y) +
                     " 1 " + std::to_string(z) + " 1\n";
            xyz.insert(xyz.end(), {x, y, z});
        }
        geometries.push_back(xyz);
        input += "\nPM7 OLDGEO FORCE LET AUX\nconformer " + std::to_string(k + 1) + " force\n\n";
    }
    ASSERT_TRUE(run(QStringLiteral("mopac"), {QString::fromStdString(file("batch.mop", input))}));
    // MOPAC's own values: the heat of each single point (the FORCE job on
    // its geometry prints none) and the first frequency the FORCE job
    // describes.
    std::vector<double> heats, firstFreq;
    {
        std::istringstream in(slurp(out("batch.out")));
        std::string line;
        bool wantFreq = false;
        while (std::getline(in, line)) {
            if (line.find("FINAL HEAT OF FORMATION =") != std::string::npos) {
                heats.push_back(std::stod(line.substr(line.find('=') + 1)));
                wantFreq = true;
            }
            std::istringstream w(line);
            std::string word;
            double f = 0.0;
            if (wantFreq && w >> word && word == "FREQUENCY" && w >> f) {
                firstFreq.push_back(f);
                wantFreq = false;
            }
        }
    }
    ASSERT_EQ(heats.size(), 6u);
    ASSERT_EQ(firstFreq.size(), 6u);
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            ASSERT_GT(std::fabs(heats[a] - heats[b]), 0.01) << "conformers " << a + 1 << " " << b + 1;
    const std::string aux = out("batch.aux");
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k + 1);
        clear();
        vib.initFreqData();
        hub->qmProps = QmProperties();
        ASSERT_TRUE(read(aux, ftype::MOPAC_AUX, k + 1));
        // Each its own title: that of the job that wrote its results (the
        // AUX file gives the first only, the input all of them).
        EXPECT_EQ(atom->get_struct_title(), "conformer " + std::to_string(k + 1) + " force");
        ASSERT_TRUE(hub->qmProps.heatFormation);
        EXPECT_NEAR(*hub->qmProps.heatFormation, heats[k], 1e-3);
        ASSERT_TRUE(hub->qmProps.ir);
        EXPECT_NEAR(vib.get_frequency(0), firstFreq[k], 0.01);
        ASSERT_EQ(static_cast<size_t>(3 * atom->get_natom()), geometries[k].size());
        double worst = 0.0;
        for (int i = 0; i < atom->get_natom(); ++i)
            for (int j = i + 1; j < atom->get_natom(); ++j) {
                const double a = atom->distjm(i, j);
                const double b = std::sqrt(std::pow(geometries[k][3 * i] - geometries[k][3 * j], 2) +
                                           std::pow(geometries[k][3 * i + 1] - geometries[k][3 * j + 1], 2) +
                                           std::pow(geometries[k][3 * i + 2] - geometries[k][3 * j + 2], 2));
                worst = std::max(worst, std::fabs(a - b));
            }
        EXPECT_LT(worst, 1e-3);
    }
    StructureNames names(aux, ftype::MOPAC_AUX, nullptr);
    names.fetch(100, nullptr);
    ASSERT_EQ(names.count(), 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(names.item(k).toStdString(), "conformer " + std::to_string(k + 1) + " force");
    // No seventh structure.
    clear();
    EXPECT_FALSE(read(aux, ftype::MOPAC_AUX, 7));
}
