// The normal-mode job on real molecules: MMFF94 (and MM3) frequencies against
// Tinker 8's vibrate at Tinker's minima (tests/data/compute/vibrate, copied
// from its runs) and against RDKit's MMFF94 Hessian taken numerically at this
// program's minima (rdkit_hessian.py); the dropped translations and
// rotations, the .vib layout and its read-back, IR intensities, species,
// standard entropies against NIST, and the failures.

#include "geometry/ptgrp.h"
#include "compute/compute.h"
#include "compute/vibsym.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/progress.h"
#include "orbitals/freqData.h"
#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"
#include "perception/addHydrogen.h"
#include "perception/atomType.h"
#include "support/molfile_loader.h"
#include "support/recording_prompt.h"
#include "support/store_fixture.h"
#include "support/testmol.h"
#include "terms/derivs.h"

#include <Eigen/Dense>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>


#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>

namespace {

std::string data(const std::string& rel) { return std::string(ZIN_TEST_DATA) + "/" + rel; }

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct VibFixture : StoreFixture {
    QTemporaryDir dir;
    RecordingPrompt prompts;
    std::unique_ptr<Fixed> fixed = std::make_unique<Fixed>();
    FreqData freq;
    std::unique_ptr<Compute> compute;
    std::unique_ptr<Finfo> finfo;

    explicit VibFixture(int field = 7) : freq(atom.get())
    {
        compute = std::make_unique<Compute>(atom.get(), ff.get(), params.get(), fixed.get(),
                                            nullptr, &freq);
        finfo = std::make_unique<Finfo>(atom.get(), ff.get(), params.get(), fixed.get(), nullptr,
                                        nullptr, nullptr, nullptr);
        compute->set_file_info(finfo.get());
        finfo->set_zntOutname(dir.filePath("zinta.out").toStdString());
        finfo->set_zntBakname(dir.filePath("zinta.bak").toStdString());
        load_startup_parameters(ff.get(), params.get(), ".");
        ff->set_field(field);
        params->get_parameters(field);
        ff->set_field(field);
    }
    std::string vib_path(const char* name = "modes.vib") const
    {
        return dir.filePath(name).toStdString();
    }
    std::string log() const { return slurp(finfo->get_zntOutname()); }

    // A molecule of the fixture set, at its own coordinates or at those of a
    // Tinker XYZ file of the same atoms.
    void load(const std::string& mol, const std::string& tinker_xyz = "")
    {
        const int first = load_molfile(*atom, "compute/vibrate/" + mol + ".sdf");
        ASSERT_EQ(first, 0);
        if (!tinker_xyz.empty()) {
            std::ifstream in(data("compute/vibrate/" + tinker_xyz + ".xyz"));
            std::string line;
            std::getline(in, line);
            for (int i = 0; i < atom->get_natom(); ++i) {
                ASSERT_TRUE(std::getline(in, line));
                std::istringstream s(line);
                int k;
                std::string name;
                double x, y, z;
                s >> k >> name >> x >> y >> z;
                atom->set_x(i, x);
                atom->set_y(i, y);
                atom->set_z(i, z);
            }
        }
        atom->typer->type();
    }
    void load(const testmol::Mol& m)
    {
        testmol::add_to_store(*atom, m);
        atom->typer->type();
    }
    void minimize()
    {
        compute->set_output_level(false);
        compute->do_minimize();
    }
    const Compute::VibAnalysis& run(const std::string& path)
    {
        compute->do_normalmode(path);
        return compute->get_vib_analysis();
    }
};

// The records of a multi-structure SDF fixture by title.
std::map<std::string, testmol::Mol> sdf_set(const std::string& rel)
{
    const std::string text = slurp(data(rel));
    std::map<std::string, testmol::Mol> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("$$$$", start);
        if (end == std::string::npos)
            break;
        const std::string rec = text.substr(start, end - start);
        out[rec.substr(0, rec.find('\n'))] = testmol::parse_mol(rec);
        start = text.find('\n', end) + 1;
    }
    return out;
}

std::map<std::string, testmol::Mol> symmetry_set() { return sdf_set("analysis/symmetry_set.sdf"); }

// Tinker's "Vibrational Frequencies (cm-1)" list, ascending.
std::vector<double> tinker_frequencies(const std::string& run)
{
    std::istringstream in(slurp(data("compute/vibrate/" + run + ".vib.txt")));
    std::string line;
    std::vector<double> f;
    bool on = false;
    while (std::getline(in, line)) {
        if (line.find("Vibrational Frequencies") != std::string::npos) {
            on = true;
            continue;
        }
        if (!on)
            continue;
        if (line.find("Normal Mode") != std::string::npos)
            break;
        std::istringstream s(line);
        int k;
        double v;
        while (s >> k >> v)
            f.push_back(v);
    }
    return f;
}

std::vector<double> above(std::vector<double> f, double cut)
{
    f.erase(std::remove_if(f.begin(), f.end(), [cut](double v) { return v <= cut; }), f.end());
    std::sort(f.begin(), f.end());
    return f;
}

TEST(NormalModes, ConversionFactor)
{
    EXPECT_NEAR(Compute::vib_factor(), 108.5913587, 5e-8);
}

TEST(NormalModes, FrequenciesAgreeWithTinkerAtItsMinima)
{
    struct Run {
        const char* mol;
        const char* run;
        int field;
    };
    for (const Run& r : {Run{"water", "water_mmff94_min", 7}, Run{"formaldehyde", "formaldehyde_mmff94_min", 7},
                         Run{"ammonia", "ammonia_mmff94_min", 7}, Run{"methane", "methane_mmff94_min", 7},
                         Run{"benzene", "benzene_mmff94_min", 7}, Run{"acetone", "acetone_mmff94_min", 7},
                         Run{"water", "water_mm3_min", 3}}) {
        SCOPED_TRACE(r.run);
        VibFixture s(r.field);
        s.load(r.mol, r.run);
        const auto& v = s.run(s.vib_path());
        ASSERT_TRUE(v.done);
        const std::vector<double> want = above(tinker_frequencies(r.run), 50.0);
        const std::vector<double> got = above(v.freq, 50.0);
        ASSERT_EQ(got.size(), want.size());
        ASSERT_EQ(static_cast<int>(got.size()), 3 * s.atom->get_natom() - 6);
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], want[k], 1.0) << "mode " << k;
    }
}

// The frequencies RDKit's MMFF94 gives at the coordinates in the store, with
// the store's masses; empty when the Debian python3 with RDKit is missing.
std::vector<double> rdkit_frequencies(VibFixture& s, const std::string& mol)
{
    const QString py = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
    if (py.isEmpty())
        return {};
    const QString coords = s.dir.filePath("coords.txt");
    {
        std::ofstream out(coords.toStdString());
        out.precision(12);
        for (int i = 0; i < s.atom->get_natom(); ++i)
            out << s.atom->get_x(i) << ' ' << s.atom->get_y(i) << ' ' << s.atom->get_z(i) << ' '
                << s.atom->get_atomwt(i) << '\n';
    }
    QProcess p;
    p.start(py, {QString::fromStdString(data("../compute/rdkit_hessian.py")),
                 QString::fromStdString(data("compute/vibrate/" + mol + ".sdf")), coords});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        ADD_FAILURE() << QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
        return {};
    }
    std::vector<double> f;
    for (const QString& l : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n'))
        if (!l.trimmed().isEmpty())
            f.push_back(l.toDouble());
    return f;
}

TEST(NormalModes, FrequenciesAgreeWithRdkitAtThisProgramsMinima)
{
    const QString py = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
    if (py.isEmpty() || QProcess::execute(py, {"-c", "import rdkit"}) != 0)
        GTEST_SKIP() << "the Debian python3 with RDKit is not installed (python3-rdkit)";
    for (const char* mol : {"water", "formaldehyde", "benzene"}) {
        SCOPED_TRACE(mol);
        VibFixture s;
        s.load(mol);
        s.minimize();
        const auto& v = s.run(s.vib_path());
        ASSERT_TRUE(v.done);
        const std::vector<double> ref = rdkit_frequencies(s, mol);
        ASSERT_EQ(ref.size(), v.freq.size());
        const std::vector<double> want = above(ref, 50.0), got = above(v.freq, 50.0);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], want[k], 0.5) << "mode " << k;
        // Exactly the six near-zero modes are dropped.
        ASSERT_EQ(v.thermo.listed.size(), v.freq.size() - 6);
        for (int r : v.thermo.listed)
            EXPECT_GT(v.freq[r], 50.0);
        int dropped = 0;
        for (std::size_t r = 0; r < v.freq.size(); ++r)
            if (std::find(v.thermo.listed.begin(), v.thermo.listed.end(), int(r)) ==
                v.thermo.listed.end()) {
                EXPECT_LT(std::fabs(v.freq[r]), 50.0);
                ++dropped;
            }
        EXPECT_EQ(dropped, 6);
    }
}

TEST(NormalModes, LinearMoleculeDropsFive)
{
    VibFixture s;
    s.load(symmetry_set().at("carbon_dioxide"));
    s.minimize();
    const auto& v = s.run(s.vib_path());
    ASSERT_TRUE(v.done);
    EXPECT_EQ(v.group, "D*h");
    EXPECT_EQ(v.ishape, 1);
    EXPECT_EQ(v.numsym, 2);
    ASSERT_EQ(v.thermo.listed.size(), 4u);
    for (int r : v.thermo.listed)
        EXPECT_GT(v.freq[r], 50.0);
    // The bend is doubly degenerate.
    EXPECT_NEAR(v.freq[v.thermo.listed[2]], v.freq[v.thermo.listed[3]], 0.01);
    EXPECT_NE(s.log().find("Molecular Shape: LINEAR \n"), std::string::npos);
}

// Straight and near-straight centres keep their bends: under MMFF94 (the
// linear bend K (1 + cos theta)) the frequencies equal those of RDKit's
// Hessian at the exactly straight built geometry, with every atom moved by
// up to 1e-3 A, and at the program's own minimum.
TEST(NormalModes, LinearCentresKeepTheirBends)
{
    const QString py = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
    if (py.isEmpty() || QProcess::execute(py, {"-c", "import rdkit"}) != 0)
        GTEST_SKIP() << "the Debian python3 with RDKit is not installed (python3-rdkit)";
    for (const char* mol :
         {"carbon_dioxide", "hydrogen_cyanide", "acetylene", "acetonitrile", "allene"})
        for (const char* geometry : {"straight", "near-straight", "minimised"}) {
            SCOPED_TRACE(std::string(mol) + " " + geometry);
            VibFixture s(ffid::MMFF94);
            s.load(mol);
            if (std::string(geometry) != "straight") {
                std::mt19937 gen(5);
                std::uniform_real_distribution<double> u(-1e-3, 1e-3);
                for (int i = 0; i < s.atom->get_natom(); ++i) {
                    s.atom->set_x(i, s.atom->get_x(i) + u(gen));
                    s.atom->set_y(i, s.atom->get_y(i) + u(gen));
                    s.atom->set_z(i, s.atom->get_z(i) + u(gen));
                }
            }
            const bool minimised = std::string(geometry) == "minimised";
            if (minimised)
                s.minimize();
            const auto& v = s.run(s.vib_path());
            ASSERT_TRUE(v.done);
            const std::vector<double> ref = rdkit_frequencies(s, mol);
            ASSERT_EQ(ref.size(), v.freq.size());
            const std::vector<double> want = above(ref, 50.0), got = above(v.freq, 50.0);
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t k = 0; k < got.size(); ++k)
                EXPECT_NEAR(got[k], want[k], 1.0) << "mode " << k;
            // At the minimum of a linear molecule all 3N - 5 vibrations, the
            // bends among them, are real ones. (MMFF94 has no torsion through
            // allene's straight centre: its twist is all but free, in RDKit
            // too.)
            const std::string m(mol);
            if (minimised && m != "acetonitrile" && m != "allene") {
                EXPECT_EQ(static_cast<int>(got.size()), 3 * s.atom->get_natom() - 5);
            }
        }
}

// The .vib file as the vibration-file reader takes it.
struct VibFile {
    std::vector<std::array<double, 5>> atoms;
    std::vector<double> freq, inten;
    std::vector<std::vector<double>> modes;  // [mode][coordinate]
};

VibFile read_vib(const std::string& path, int n)
{
    VibFile f;
    std::istringstream in(slurp(path));
    std::string line;
    auto split = [](const std::string& l) {
        std::vector<std::string> out;
        std::string cur;
        for (char c : l) {
            if (c == ' ' || c == ':' || c == ',' || c == '\t') {
                if (!cur.empty())
                    out.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty())
            out.push_back(cur);
        return out;
    };
    while (std::getline(in, line) && line.find("Current Structure") == std::string::npos) {
    }
    while (std::getline(in, line)) {
        const auto t = split(line);
        if (t.size() != 5)
            break;
        f.atoms.push_back({std::stod(t[0]), std::stod(t[1]), std::stod(t[2]), std::stod(t[3]),
                           std::stod(t[4])});
    }
    while (line.find("Mass Weighted") == std::string::npos && std::getline(in, line)) {
    }
    f.modes.assign(n, std::vector<double>(n, 0.0));
    f.freq.assign(n, 0.0);
    f.inten.assign(n, 0.0);
    int block = -1;
    while (std::getline(in, line)) {
        if (line.rfind("Freq:", 0) == 0) {
            ++block;
            const auto t = split(line.substr(5));
            for (std::size_t k = 0; k < t.size(); ++k)
                f.freq[5 * block + k] = std::stod(t[k]);
        } else if (line.rfind("Int:", 0) == 0) {
            const auto t = split(line.substr(4));
            for (std::size_t k = 0; k < t.size(); ++k)
                f.inten[5 * block + k] = std::stod(t[k]);
            std::getline(in, line);
            for (int s = 0; s < n; ++s) {
                std::getline(in, line);
                const auto c = split(line);
                for (std::size_t k = 1; k < c.size(); ++k)
                    f.modes[5 * block + k - 1][s] = std::stod(c[k]);
            }
        }
    }
    return f;
}

void check_layout(const std::string& text, int natom)
{
    const int n = 3 * natom;
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Current Structure ");
    const std::regex atomline(R"([ \d]{4}\d[ \d]{4}\d( *-?\d+\.\d{4}){3})");
    for (int i = 0; i < natom; ++i) {
        EXPECT_TRUE(std::regex_match(lines[2 + i], atomline)) << lines[2 + i];
        EXPECT_EQ(lines[2 + i].size(), 40u);
        EXPECT_EQ(std::stoi(lines[2 + i].substr(0, 5)), i + 1);
    }
    std::size_t k = 2 + natom;
    EXPECT_EQ(lines[k++], "");
    EXPECT_EQ(lines[k++], "");
    EXPECT_EQ(lines[k++], "Mass Weighted Eigenvectors");
    int blocks = 0;
    for (int first = 0; first < n; first += 5, ++blocks) {
        const std::size_t m = std::min(5, n - first);
        ASSERT_LT(k + 4 + n, lines.size() + 1);
        EXPECT_EQ(lines[k++], "");
        EXPECT_EQ(lines[k].rfind("Freq: ", 0), 0u);
        EXPECT_EQ(lines[k++].size(), 6 + 10 * m);
        EXPECT_EQ(lines[k].rfind("Sym: ", 0), 0u);
        EXPECT_EQ(lines[k++].size(), 5 + 10 * m);
        EXPECT_EQ(lines[k].rfind("Int: ", 0), 0u);
        EXPECT_EQ(lines[k++].size(), 5 + 10 * m);
        EXPECT_EQ(lines[k++], "");
        for (int s = 0; s < n; ++s, ++k) {
            char head[16];
            std::snprintf(head, sizeof head, "%3d :  ", s);
            EXPECT_EQ(lines[k].rfind(head, 0), 0u) << lines[k];
            EXPECT_EQ(lines[k].size(), 7 + 10 * m);
        }
    }
    EXPECT_EQ(k, lines.size());
    EXPECT_EQ(blocks, (n + 4) / 5);
}

TEST(NormalModes, VibFileLayoutAndReadBack)
{
    struct Case {
        std::string what;
        testmol::Mol mol;
        int blocks;
        int last_block;
    };
    const auto set = symmetry_set();
    testmol::Mol cl2;
    cl2.atoms = {{"Cl", 0, 0, 0}, {"Cl", 2.0, 0.1, 0}};
    cl2.bonds = {{0, 1, 1}};
    const std::vector<Case> cases = {
        {"water", set.at("water"), 2, 4},
        {"diatomic", cl2, 2, 1},
        {"methane", set.at("methane"), 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VibFixture s;
        s.load(c.mol);
        const int natom = s.atom->get_natom();
        const int n = 3 * natom;
        const auto& v = s.run(s.vib_path());
        ASSERT_TRUE(v.done);
        const std::string text = slurp(s.vib_path());
        check_layout(text, natom);
        EXPECT_EQ((n + 4) / 5, c.blocks);
        EXPECT_EQ(n - 5 * (c.blocks - 1), c.last_block);
        // Every displacement vector has unit length.
        for (int r = 0; r < n; ++r) {
            double len = 0;
            for (int k = 0; k < n; ++k)
                len += s.freq.get_normal_mode(r, k) * s.freq.get_normal_mode(r, k);
            EXPECT_NEAR(std::sqrt(len), 1.0, 1e-12);
        }
        // Reading the file back gives the store's values to the printed
        // precision, and the atoms of the centred structure.
        const VibFile f = read_vib(s.vib_path(), n);
        ASSERT_EQ(static_cast<int>(f.atoms.size()), natom);
        for (int i = 0; i < natom; ++i) {
            EXPECT_EQ(f.atoms[i][1], s.atom->get_atomnum(i));
            EXPECT_NEAR(f.atoms[i][2], s.atom->get_x(i), 5.1e-5);
            EXPECT_NEAR(f.atoms[i][3], s.atom->get_y(i), 5.1e-5);
            EXPECT_NEAR(f.atoms[i][4], s.atom->get_z(i), 5.1e-5);
        }
        ASSERT_EQ(s.freq.get_nvib(), n);
        for (int r = 0; r < n; ++r) {
            EXPECT_NEAR(f.freq[r], s.freq.get_frequency(r), 5.1e-4);
            EXPECT_NEAR(f.inten[r], s.freq.get_intensity(r), 5.1e-5);
            for (int k = 0; k < n; ++k)
                EXPECT_NEAR(f.modes[r][k], s.freq.get_normal_mode(r, k), 5.1e-4);
        }
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_EQ(text.find("inf"), std::string::npos);
    }
}

TEST(NormalModes, InfraredIntensities)
{
    {
        VibFixture s;
        s.load("benzene", "benzene_mmff94_min");
        const auto& v = s.run(s.vib_path());
        ASSERT_TRUE(v.done);
        const int natom = s.atom->get_natom(), n = 3 * natom;
        std::vector<double> w(natom);
        for (int i = 0; i < natom; ++i)
            w[i] = s.atom->get_atomwt(i);
        double ix, iy, iz;
        std::string g;
        Ptgrp pg(s.atom.get(), &ix, &iy, &iz, g);
        EXPECT_EQ(v.group, "D6h");
        int gerade = 0;
        for (int r : v.thermo.listed) {
            CoordSet disp(natom);
            double dq[3] = {0, 0, 0};
            for (int k = 0; k < natom; ++k)
                for (int c = 0; c < 3; ++c) {
                    disp[k][c] = (c == 0 ? s.atom->get_x(k) : c == 1 ? s.atom->get_y(k)
                                                                      : s.atom->get_z(k)) +
                                 v.modes[r][3 * k + c];
                    dq[c] += s.atom->get_charge(k) * v.modes[r][3 * k + c];
                }
            EXPECT_NEAR(v.intensity[r], 97.217 * (dq[0] * dq[0] + dq[1] * dq[1] + dq[2] * dq[2]),
                        1e-12);
            if (pg.findi(disp, CoordSet(natom))) {
                ++gerade;
                EXPECT_LT(v.intensity[r], 1e-6) << "mode " << r << " " << v.species[r];
            }
        }
        // Benzene's g modes: a1g, a2g, 2 b2g, 2 e1g... 14 coordinates' worth
        // among the 30 vibrations that keep the centre when displaced.
        EXPECT_GE(gerade, 10);
        (void)n;
    }
    {
        VibFixture s;
        s.load("water", "water_mmff94_min");
        const auto& v = s.run(s.vib_path());
        ASSERT_EQ(v.thermo.listed.size(), 3u);
        for (int r : v.thermo.listed)
            EXPECT_GT(v.intensity[r], 1e-3);
    }
}

TEST(NormalModes, SpeciesOfWaterAndFormaldehydeInTheXyPlane)
{
    // Both fixtures lie in the xy plane: in-plane modes that lose the
    // two-fold axis are B1 (symmetric under z -> -z), out-of-plane ones B2.
    struct Case {
        const char* mol;
        const char* run;
        std::vector<std::string> species;  // of the listed modes, by rising wavenumber
    };
    for (const Case& c : {Case{"water", "water_mmff94_min", {"A1", "A1", "B1"}},
                          Case{"formaldehyde", "formaldehyde_mmff94_min",
                               {"B2", "B1", "A1", "A1", "A1", "B1"}}}) {
        SCOPED_TRACE(c.mol);
        VibFixture s;
        s.load(c.mol, c.run);
        const auto& v = s.run(s.vib_path());
        ASSERT_TRUE(v.done);
        EXPECT_EQ(v.group, "C2v");
        std::vector<std::pair<double, std::string>> modes;
        for (int r : v.thermo.listed)
            modes.push_back({v.freq[r], v.species[r]});
        std::sort(modes.begin(), modes.end());
        std::vector<std::string> got;
        for (const auto& m : modes)
            got.push_back(m.second);
        EXPECT_EQ(got, c.species);
        // The same names on the file's Sym: lines and in the log.
        const std::string log = s.log();
        EXPECT_NE(log.find("Symmetry Point Group: C2v\nSymmetry Number: 2\nChirality: No\n"),
                  std::string::npos)
            << log;
    }
}

TEST(NormalModes, LogReport)
{
    VibFixture s;
    s.load("water", "water_mmff94_min");
    const auto& v = s.run(s.vib_path());
    ASSERT_TRUE(v.done);
    const std::string log = s.log();
    const std::regex report(
        "Dipole Moment:      ( +-?\\d+\\.\\d{4}){3}\n"
        "Quadrapole Mom:     ( +-?\\d+\\.\\d{4}){3}\n"
        " {20}( +-?\\d+\\.\\d{4}){3}\n"
        " {20}( +-?\\d+\\.\\d{4}){3}\n"
        "={58} \n"
        "Normal Mode Vibrational Analysis\n\n"
        "Molecular Shape: PLANAR\n"
        "Symmetry Point Group: C2v\n"
        "Symmetry Number: 2\n"
        "Chirality: No\n"
        "={58}\n\n"
        "Fundmental Normal Vibrational Frequencies\n"
        "(\\d    +\\d+\\.\\d{3}  [AB]\\d    +\\d+\\.\\d{3}\n){3}\n"
        "Moments of Inertia\n"
        " IX = \\d+\\.\\d{3}   IY = \\d+\\.\\d{3}  IZ = \\d+\\.\\d{3}\n\n"
        "Temperature: 298\\.150 K \n\n"
        "Zero Point Energy: (\\d+\\.\\d{3}) kcal/mol \n\n"
        " {28}Energy        Enthalpy        Entropy       Free Energy       Heat Capacity\n"
        " {29}kcal/mol      kcal/mol        eu            kcal/mol          cal/mol/deg\n"
        "Translational:      ( +-?\\d+\\.\\d{5})( +-?\\d+\\.\\d{4}){4}\n"
        "Rotational:         ( +-?\\d+\\.\\d{4}){5}\n"
        "Vibrational:        ( +-?\\d+\\.\\d{4}){5}\n"
        "Mixing:             ( +-?\\d+\\.\\d{4}){5}\n"
        "Total:              ( +-?\\d+\\.\\d{4}){5}\n$");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, report)) << log;
    // The zero-point energy of the listed modes, h c N_A / 2 per wavenumber
    // (0.0028591 kcal/mol per cm^-1).
    double sum = 0;
    for (int r : v.thermo.listed)
        sum += v.freq[r];
    EXPECT_NEAR(v.thermo.ezpe, 0.5 * 0.0028591 * sum, 1e-12);
    EXPECT_NEAR(std::stod(m[6]), v.thermo.ezpe, 5e-4);
    // The driver's dipole magnitude is that of the components.
    EXPECT_NEAR(s.compute->get_dipoleMoment(),
                std::hypot(s.compute->get_xdipole(), s.compute->get_ydipole(),
                           s.compute->get_zdipole()),
                1e-12);
    EXPECT_GT(s.compute->get_dipoleMoment(), 0.5);
}

TEST(NormalModes, StandardEntropiesAgreeWithNist)
{
    // S(298 K, 1 bar, gas), NIST Chemistry WebBook, cal/mol/K.
    const auto set = symmetry_set();
    struct Case {
        const char* mol;
        double s;
        const char* group;
    };
    for (const Case& c : {Case{"water", 45.1, "C2v"}, Case{"methane", 44.5, "Td"},
                          Case{"ethane", 54.8, "D3d"}, Case{"benzene", 64.3, "D6h"}}) {
        SCOPED_TRACE(c.mol);
        VibFixture s;
        s.load(set.at(c.mol));
        s.minimize();
        const auto& v = s.run(s.vib_path());
        ASSERT_TRUE(v.done);
        EXPECT_EQ(v.group, c.group);
        EXPECT_NEAR(v.thermo.tot.s, c.s, 1.0);
    }
}

TEST(NormalModes, PlanarAmmoniaHasOneImaginaryMode)
{
    // Ammonia held planar: the minimiser keeps z = 0, where the umbrella
    // motion has a negative force constant.
    VibFixture s;
    testmol::Mol nh3;
    nh3.atoms = {{"N", 0, 0, 0}};
    for (int k = 0; k < 3; ++k)
        nh3.atoms.push_back({"H", std::cos(2 * M_PI * k / 3), std::sin(2 * M_PI * k / 3), 0});
    nh3.bonds = {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}};
    s.load(nh3);
    s.minimize();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(s.atom->get_z(i), 0.0);
    const auto& v = s.run(s.vib_path());
    ASSERT_TRUE(v.done);
    EXPECT_EQ(v.group, "D3h");
    int negative = 0, umbrella = -1;
    for (std::size_t r = 0; r < v.freq.size(); ++r)
        if (v.freq[r] < -50.0) {
            ++negative;
            umbrella = static_cast<int>(r);
        }
    ASSERT_EQ(negative, 1);
    // Modes of negative eigenvalue come last; the umbrella moves along z only.
    EXPECT_EQ(umbrella, static_cast<int>(v.freq.size()) - 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(v.modes[umbrella][3 * k], 0.0, 1e-8);
        EXPECT_NEAR(v.modes[umbrella][3 * k + 1], 0.0, 1e-8);
    }
    EXPECT_EQ(v.species[umbrella], "A2''");
    EXPECT_LT(s.freq.get_frequency(umbrella), -50.0);
    EXPECT_NE(slurp(s.vib_path()).find(" -"), std::string::npos);
    EXPECT_EQ(v.thermo.imaginary, (std::vector<int>{umbrella}));
    EXPECT_NE(s.log().find("Imaginary frequency -"), std::string::npos);
}

TEST(NormalModes, FixedAtomsGiveZeroModes)
{
    VibFixture s;
    s.load(symmetry_set().at("methane"));
    // Three of the four hydrogens fixed: nine zero modes, six dropped.
    for (int i = 1; i <= 3; ++i)
        s.fixed->set_fixed_atoms(i);
    const auto& v = s.run(s.vib_path());
    ASSERT_TRUE(v.done);
    int zeros = 0;
    for (double f : v.freq)
        if (std::fabs(f) < 0.0005)
            ++zeros;
    EXPECT_EQ(zeros, 9);
    EXPECT_EQ(v.thermo.zero.size(), 3u);
    const std::string text = slurp(s.vib_path());
    EXPECT_NE(text.find("     0.000"), std::string::npos);
    const std::string log = s.log();
    EXPECT_EQ(log.find("nan"), std::string::npos);
    EXPECT_EQ(log.find("inf"), std::string::npos);
    EXPECT_NE(log.find("of zero frequency left out"), std::string::npos);
    EXPECT_TRUE(std::isfinite(v.thermo.tot.s));
}

TEST(NormalModes, UnwritableFileChangesNothing)
{
    VibFixture s;
    s.load("water", "water_mmff94_min");
    const auto& first = s.run(s.vib_path());
    ASSERT_TRUE(first.done);
    const double f0 = s.freq.get_frequency(0);
    const std::string log0 = s.log();
    std::vector<double> x0;
    for (int i = 0; i < s.atom->get_natom(); ++i)
        x0.push_back(s.atom->get_x(i));
    // A file inside a plain file cannot be made.
    const std::string bad = s.vib_path() + "/inside.vib";
    s.prompts.asked.clear();
    const auto& v = s.run(bad);
    EXPECT_FALSE(v.done);
    ASSERT_EQ(s.prompts.asked.size(), 1u);
    EXPECT_EQ(s.prompts.asked[0].title, "Compute Normal Vibrational Modes");
    EXPECT_EQ(s.prompts.asked[0].text, "Could not open Vibration output file.");
    EXPECT_EQ(s.freq.get_frequency(0), f0);
    EXPECT_EQ(s.freq.get_nvib(), 9);
    EXPECT_EQ(s.log(), log0);
    for (int i = 0; i < s.atom->get_natom(); ++i)
        EXPECT_EQ(s.atom->get_x(i), x0[i]);
}

struct Stopper : Progress {
    int phases = 0;
    int stop_at = 1;
    void text(const QString&) override { ++phases; }
    bool stop_requested() override { return phases >= stop_at; }
};

TEST(NormalModes, StopRequestWritesNothing)
{
    for (int stop_at : {1, 2, 3}) {
        SCOPED_TRACE(stop_at);
        VibFixture s;
        s.load("water", "water_mmff94_min");
        {
            std::ofstream old(s.vib_path());
            old << "an earlier file\n";
        }
        Stopper stop;
        stop.stop_at = stop_at;
        s.compute->set_output_window(&stop);
        const auto& v = s.run(s.vib_path());
        EXPECT_FALSE(v.done);
        EXPECT_EQ(stop.phases, stop_at);
        EXPECT_EQ(slurp(s.vib_path()), "an earlier file\n");
        EXPECT_EQ(s.freq.get_nvib(), 0);
        EXPECT_EQ(s.log().find("Normal Mode Vibrational Analysis"), std::string::npos);
    }
}

TEST(NormalModes, TooLargeIsRefusedBeforeAnythingIsAllocated)
{
    VibFixture s;
    s.load("benzene", "benzene_mmff94_min");
    s.compute->set_vib_memory_budget(Compute::vib_memory(11));
    const auto& v = s.run(s.vib_path());
    EXPECT_FALSE(v.done);
    ASSERT_EQ(s.prompts.asked.size(), 1u);
    EXPECT_NE(s.prompts.asked[0].text.indexOf("too large"), -1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(s.vib_path())));
}

TEST(NormalModes, UnderMm3TheChargesComeFromBondMoments)
{
    VibFixture s(3);
    s.load("acetone", "acetone_mm3_min");
    const auto& v = s.run(s.vib_path());
    ASSERT_TRUE(v.done);
    double total = 0, oxygen = 0;
    for (int i = 0; i < s.atom->get_natom(); ++i) {
        total += s.atom->get_charge(i);
        if (s.atom->get_atomnum(i) == 8)
            oxygen = s.atom->get_charge(i);
    }
    EXPECT_NEAR(total, 0.0, 1e-12);
    EXPECT_LT(oxygen, 0.0);
    EXPECT_GT(s.compute->get_dipoleMoment(), 1.0);
}

}  // namespace

namespace {

// The frequencies (ascending) of a central-difference Hessian of the
// program's own gradient at the store's coordinates, with its masses.
std::vector<double> finite_difference_frequencies(VibFixture& s)
{
    Atom& a = *s.atom;
    const int n = a.get_natom();
    EXPECT_TRUE(s.compute->setup_calculation());
    const double h = 1e-4;
    auto gradient = [&] {
        s.compute->gradient();
        const Derivs& d = *s.compute->get_derivs();
        Eigen::VectorXd g(3 * n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < 3; ++j)
                g[3 * i + j] = d.detotal[i][j];
        return g;
    };
    auto shift = [&](int i, int j, double by) {
        if (j == 0)
            a.set_x(i, a.get_x(i) + by);
        else if (j == 1)
            a.set_y(i, a.get_y(i) + by);
        else
            a.set_z(i, a.get_z(i) + by);
    };
    Eigen::MatrixXd H(3 * n, 3 * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 3; ++j) {
            shift(i, j, h);
            const Eigen::VectorXd up = gradient();
            shift(i, j, -2 * h);
            const Eigen::VectorXd down = gradient();
            shift(i, j, h);
            H.col(3 * i + j) = (up - down) / (2 * h);
        }
    s.compute->end_calculation();
    H = 0.5 * (H + H.transpose()).eval();
    for (int p = 0; p < 3 * n; ++p)
        for (int q = 0; q < 3 * n; ++q)
            H(p, q) /= std::sqrt(a.get_atomwt(p / 3) * a.get_atomwt(q / 3));
    const Eigen::VectorXd ev = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(H).eigenvalues();
    std::vector<double> f;
    for (int k = 0; k < ev.size(); ++k)
        f.push_back(std::copysign(std::sqrt(std::fabs(ev[k])), ev[k]) * Compute::vib_factor());
    std::sort(f.begin(), f.end());
    return f;
}

}  // namespace

// Under MM3 (the harmonic bend with its higher terms, natural angle 180
// degrees) straight and near-straight centres keep their bends: the
// frequencies equal those of a finite-difference Hessian of the program's
// own gradient, at the exactly straight built geometry, with every atom
// moved by up to 1e-3 A, and at the program's minimum.
TEST(NormalModes, LinearCentresKeepTheirBendsUnderMm3)
{
    for (const char* mol :
         {"carbon_dioxide", "hydrogen_cyanide", "acetylene", "acetonitrile", "allene"})
        for (const char* geometry : {"straight", "near-straight", "minimised"}) {
            SCOPED_TRACE(std::string(mol) + " " + geometry);
            VibFixture s(ffid::MM3);
            s.load(mol);
            if (std::string(geometry) != "straight") {
                std::mt19937 gen(5);
                std::uniform_real_distribution<double> u(-1e-3, 1e-3);
                for (int i = 0; i < s.atom->get_natom(); ++i) {
                    s.atom->set_x(i, s.atom->get_x(i) + u(gen));
                    s.atom->set_y(i, s.atom->get_y(i) + u(gen));
                    s.atom->set_z(i, s.atom->get_z(i) + u(gen));
                }
            }
            if (std::string(geometry) == "minimised")
                s.minimize();
            const auto& v = s.run(s.vib_path());
            ASSERT_TRUE(v.done);
            const std::vector<double> got = above(v.freq, 50.0);
            const std::vector<double> want = above(finite_difference_frequencies(s), 50.0);
            ASSERT_EQ(got.size(), want.size());
            // At the minimum the bends are there: 3N - 5 vibrations of the
            // linear molecules, 3N - 6 of acetonitrile (allene's twist is all
            // but free). Away from it the rotations of a strained structure
            // can rise above the cut.
            const std::string m(mol);
            if (m != "allene" && std::string(geometry) == "minimised") {
                EXPECT_EQ(static_cast<int>(got.size()),
                          3 * s.atom->get_natom() - (m == "acetonitrile" ? 6 : 5));
            }
            for (std::size_t k = 0; k < got.size(); ++k)
                EXPECT_NEAR(got[k], want[k], 1.0) << "mode " << k;
        }
}

namespace {

// One geometry of tests/data/compute/vibrate/linear_mm3.txt: coordinates and
// masses in the SDF's atom order, and the frequencies above 50 cm-1.
struct LinearCase {
    std::string mol, geometry;
    std::vector<std::array<double, 4>> atoms;
    std::vector<double> freq;
};

std::vector<LinearCase> linear_cases()
{
    std::istringstream in(slurp(data("compute/vibrate/linear_mm3.txt")));
    std::vector<LinearCase> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string word;
        s >> word;
        if (word == "geometry") {
            LinearCase c;
            int n = 0;
            s >> c.mol >> c.geometry >> n;
            for (int i = 0; i < n && std::getline(in, line); ++i) {
                std::array<double, 4> a{};
                std::istringstream t(line);
                t >> a[0] >> a[1] >> a[2] >> a[3];
                c.atoms.push_back(a);
            }
            out.push_back(c);
        } else if (word == "freq" && !out.empty()) {
            double v;
            while (s >> v)
                out.back().freq.push_back(v);
        }
    }
    return out;
}

void place(VibFixture& s, const LinearCase& c)
{
    ASSERT_EQ(s.atom->get_natom(), static_cast<int>(c.atoms.size()));
    for (int i = 0; i < s.atom->get_natom(); ++i) {
        s.atom->set_x(i, c.atoms[i][0]);
        s.atom->set_y(i, c.atoms[i][1]);
        s.atom->set_z(i, c.atoms[i][2]);
        s.atom->set_atomwt(i, c.atoms[i][3]);
    }
}

}  // namespace

// MM3 frequencies of carbon dioxide, hydrogen cyanide, acetylene,
// acetonitrile and allene against Tinker's MM3 formulas on the published
// mm3.prm, evaluated independently (tools/fields/field_reference.py
// mm3-linear, which states the program's rules it applies: no stretch-bend at
// a 180-degree angle, no torsion about a bond to a linear centre, allene's
// twist term, the program's electronegativity corrections, and the program's
// fallbacks for the rows mm3.prm lacks). At the SDF's straight geometry, a
// slightly bent one and the reference's minimum, with Tinker's masses; then
// the program's own minimum from the bent start.
TEST(NormalModes, LinearMoleculesAgreeWithTinkersMm3Formulas)
{
    const std::vector<LinearCase> cases = linear_cases();
    ASSERT_EQ(cases.size(), 15u);
    for (const LinearCase& c : cases) {
        SCOPED_TRACE(c.mol + " " + c.geometry);
        VibFixture s(ffid::MM3);
        s.load(c.mol);
        place(s, c);
        const auto& v = s.run(s.vib_path());
        ASSERT_TRUE(v.done);
        const std::vector<double> got = above(v.freq, 50.0);
        ASSERT_EQ(got.size(), c.freq.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], c.freq[k], 1.0) << "mode " << k;
    }
    for (const LinearCase& bent : cases) {
        if (bent.geometry != "bent")
            continue;
        SCOPED_TRACE(bent.mol + " minimised by the program");
        const auto want = std::find_if(cases.begin(), cases.end(), [&](const LinearCase& c) {
            return c.mol == bent.mol && c.geometry == "minimised";
        });
        ASSERT_NE(want, cases.end());
        VibFixture s(ffid::MM3);
        s.load(bent.mol);
        place(s, bent);
        s.minimize();
        const auto& v = s.run(s.vib_path());
        ASSERT_TRUE(v.done);
        const std::vector<double> got = above(v.freq, 50.0);
        ASSERT_EQ(got.size(), want->freq.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], want->freq[k], 1.0) << "mode " << k;
    }
}

namespace {

// ---- TKF lone pairs: massless sites that follow their atoms

std::vector<int> lone_pairs(const Atom& a)
{
    std::vector<int> lp;
    for (int i = 0; i < a.get_natom(); ++i)
        if (a.get_tkf_type(i) == 20)
            lp.push_back(i);
    return lp;
}

// The TKF gradient of a set-up calculation at the store's coordinates, as
// one vector of 3N.
Eigen::VectorXd tkf_gradient(VibFixture& s)
{
    s.compute->gradient();
    const Derivs* d = s.compute->get_derivs();
    Eigen::VectorXd g(3 * s.atom->get_natom());
    for (int i = 0; i < s.atom->get_natom(); ++i)
        for (int c = 0; c < 3; ++c)
            g[3 * i + c] = d->detotal[i][c];
    return g;
}

double& coord(std::vector<std::array<double, 3>>& xyz, int s) { return xyz[s / 3][s % 3]; }

void put(Atom& a, const std::vector<std::array<double, 3>>& xyz)
{
    for (int i = 0; i < a.get_natom(); ++i) {
        a.set_x(i, xyz[i][0]);
        a.set_y(i, xyz[i][1]);
        a.set_z(i, xyz[i][2]);
    }
}

// The gradient on the atoms once the lone pairs (coordinates `sites`) are
// at their minimum for the atoms at xyz: Newton steps on a central
// finite-difference Hessian of the gradient over the sites. xyz keeps the
// relaxed sites.
Eigen::VectorXd relaxed_gradient(VibFixture& s, std::vector<std::array<double, 3>>& xyz,
                                 const std::vector<int>& sites)
{
    const int k = static_cast<int>(sites.size());
    Eigen::VectorXd g;
    for (int iter = 0; iter < 20; ++iter) {
        put(*s.atom, xyz);
        g = tkf_gradient(s);
        Eigen::VectorXd gl(k);
        for (int a = 0; a < k; ++a)
            gl[a] = g[sites[a]];
        if (k == 0 || gl.cwiseAbs().maxCoeff() < 1e-9)
            break;
        Eigen::MatrixXd H(k, k);
        const double h = 1e-5;
        for (int b = 0; b < k; ++b) {
            double& x = coord(xyz, sites[b]);
            const double x0 = x;
            x = x0 + h;
            put(*s.atom, xyz);
            const Eigen::VectorXd gp = tkf_gradient(s);
            x = x0 - h;
            put(*s.atom, xyz);
            const Eigen::VectorXd gm = tkf_gradient(s);
            x = x0;
            for (int a = 0; a < k; ++a)
                H(a, b) = (gp[sites[a]] - gm[sites[a]]) / (2 * h);
        }
        const Eigen::VectorXd step = -(0.5 * (H + H.transpose())).ldlt().solve(gl);
        for (int a = 0; a < k; ++a)
            coord(xyz, sites[a]) += step[a];
    }
    put(*s.atom, xyz);
    return g;
}

// Wavenumbers above 50 cm-1 of a finite-difference Hessian of the TKF
// gradient over the atoms, the lone pairs relaxed at every displaced
// geometry; sorted.
std::vector<double> relaxed_fd_frequencies(VibFixture& s)
{
    const int n = s.atom->get_natom();
    std::vector<int> sites, real;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            (s.atom->get_tkf_type(i) == 20 ? sites : real).push_back(3 * i + c);
    std::vector<std::array<double, 3>> base(n);
    for (int i = 0; i < n; ++i)
        base[i] = {s.atom->get_x(i), s.atom->get_y(i), s.atom->get_z(i)};
    const int m = static_cast<int>(real.size());
    Eigen::MatrixXd H(m, m);
    const double h = 1e-4;
    for (int b = 0; b < m; ++b) {
        std::vector<std::array<double, 3>> xyz = base;
        coord(xyz, real[b]) += h;
        const Eigen::VectorXd gp = relaxed_gradient(s, xyz, sites);
        xyz = base;
        coord(xyz, real[b]) -= h;
        const Eigen::VectorXd gm = relaxed_gradient(s, xyz, sites);
        for (int a = 0; a < m; ++a)
            H(a, b) = (gp[real[a]] - gm[real[a]]) / (2 * h);
    }
    put(*s.atom, base);
    for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b)
            H(a, b) /= std::sqrt(s.atom->get_atomwt(real[a] / 3) * s.atom->get_atomwt(real[b] / 3));
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(0.5 * (H + H.transpose()));
    std::vector<double> f;
    for (int r = 0; r < m; ++r)
        f.push_back(std::sqrt(std::fabs(es.eigenvalues()[r])) * Compute::vib_factor());
    return above(f, 50.0);
}

// Pyrrole's nitrogen and hydrogen peroxide's oxygens (TKF's zero-point
// energy 0.77 of MMFF94's) are among them: the ring nitrogen takes no lone
// pair at all.
const char* const kLonePairMolecules[] = {
    "ethanol",  "hydrogen_cyanide", "dimethyl_ether",     "acetone",  "pyridine",
    "thiophene", "dimethyl_sulfoxide", "acetamide", "water", "methylamine",
    "pyrrole", "methanol", "furan", "thiazole", "nitromethane", "urea",
    "hydrogen_peroxide", "morpholine"};

// Under TKF the lone pairs take no mode: the store's atoms have 3N modes
// between them, the same whether the lone pairs were in the store before
// the job or the job put them in, none of the lone pairs' own stiff
// motions among them, and a zero-point energy near MMFF94's.
TEST(NormalModes, TkfLonePairsTakeNoModes)
{
    const auto set = sdf_set("compute/vibrate/lone_pair_set.sdf");
    for (const char* mol : kLonePairMolecules) {
        SCOPED_TRACE(mol);
        double zpe_mmff = 0.0;
        {
            VibFixture s(ffid::MMFF94);
            s.load(set.at(mol));
            s.minimize();
            const auto& v = s.run(s.vib_path());
            ASSERT_TRUE(v.done);
            zpe_mmff = v.thermo.ezpe;
        }
        VibFixture s(ffid::TKF);
        s.load(set.at(mol));
        const int real = s.atom->get_natom();
        ASSERT_TRUE(lone_pairs(*s.atom).empty());
        s.minimize();
        ASSERT_EQ(lone_pairs(*s.atom).empty(), std::string(mol) == "pyrrole");
        const Compute::VibAnalysis with = s.run(s.vib_path());
        ASSERT_TRUE(with.done);
        ASSERT_EQ(static_cast<int>(with.freq.size()), 3 * real);
        EXPECT_EQ(s.freq.get_nvib(), 3 * real);
        EXPECT_EQ(s.freq.get_nvib_length(), 3 * s.atom->get_natom());
        for (double f : with.freq)
            EXPECT_LT(f, 4000.0);
        // TKF's stretching constants of bonds to hydrogen (4.6 mdyn/A) put an
        // O-H stretch near 2870 cm-1 (MMFF94: about 3700), so its zero-point
        // energy lies up to a quarter below MMFF94's (water's the most);
        // lone pairs analysed as atoms gave thirty times MMFF94's.
        EXPECT_GT(with.thermo.ezpe, 0.75 * zpe_mmff);
        EXPECT_LT(with.thermo.ezpe, 1.05 * zpe_mmff);
        // The vibration file holds the atoms that take modes, and their modes.
        const VibFile file = read_vib(s.vib_path(), 3 * real);
        ASSERT_EQ(static_cast<int>(file.atoms.size()), real);
        for (int r = 0; r < 3 * real; ++r)
            EXPECT_NEAR(file.freq[r], with.freq[r], 5e-4);
        for (const auto& a : file.atoms)
            EXPECT_NE(a[1], 104.0);
        // The same minimum without the lone pairs in the store.
        s.atom->addH->hdelete(1);
        ASSERT_EQ(s.atom->get_natom(), real);
        const Compute::VibAnalysis without = s.run(s.vib_path("again.vib"));
        ASSERT_TRUE(without.done);
        ASSERT_EQ(without.freq.size(), with.freq.size());
        const std::vector<double> a = above(with.freq, 50.0), b = above(without.freq, 50.0);
        ASSERT_EQ(a.size(), b.size());
        // The lone pairs on the oxygen of the sulfoxide turn all but freely
        // about S=O (0.05 kcal/mol/A^2), so where they come to rest, and a
        // mode by up to 2 cm-1, depends on where they started.
        for (std::size_t r = 0; r < a.size(); ++r)
            EXPECT_NEAR(b[r], a[r], 2.0) << "mode " << r;
        EXPECT_NEAR(without.thermo.ezpe, with.thermo.ezpe, 0.01);
    }
}

// The modes equal those of a finite-difference Hessian of the program's
// own TKF gradient with the lone pairs relaxed at every displacement.
TEST(NormalModes, TkfModesMatchTheRelaxedFiniteDifferenceHessian)
{
    const auto set = sdf_set("compute/vibrate/lone_pair_set.sdf");
    for (const char* mol : kLonePairMolecules) {
        SCOPED_TRACE(mol);
        VibFixture s(ffid::TKF);
        s.load(set.at(mol));
        s.minimize();
        const Compute::VibAnalysis v = s.run(s.vib_path());
        ASSERT_TRUE(v.done);
        s.params->get_parameters(ffid::TKF);
        s.ff->set_field(ffid::TKF);
        ASSERT_TRUE(s.compute->setup_calculation());
        const std::vector<double> want = relaxed_fd_frequencies(s);
        s.compute->end_calculation();
        const std::vector<double> got = above(v.freq, 50.0);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], want[k], 1.0) << "mode " << k;
    }
}

// The principal moments of inertia of the store's atoms, g cm^2.
Eigen::Vector3d principal_moments(const Atom& a)
{
    const int n = a.get_natom();
    double mass = 0.0;
    Eigen::Vector3d com = Eigen::Vector3d::Zero();
    for (int i = 0; i < n; ++i) {
        mass += a.get_atomwt(i);
        com += a.get_atomwt(i) * Eigen::Vector3d(a.get_x(i), a.get_y(i), a.get_z(i));
    }
    com /= mass;
    Eigen::Matrix3d T = Eigen::Matrix3d::Zero();
    for (int i = 0; i < n; ++i) {
        const Eigen::Vector3d r = Eigen::Vector3d(a.get_x(i), a.get_y(i), a.get_z(i)) - com;
        T += a.get_atomwt(i) * (r.squaredNorm() * Eigen::Matrix3d::Identity() - r * r.transpose());
    }
    return Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(T).eigenvalues() * 1e-16 / 6.02214076e23;
}

// The rotational entropy of a linear molecule is the rigid rotor's,
// R (ln(8 pi^2 I k T / (sigma h^2)) + 1), with its one moment I about an
// axis at right angles to the line through the centre of mass.
TEST(NormalModes, LinearRotationalEntropyIsTheRigidRotors)
{
    const auto set = sdf_set("compute/vibrate/linear_set.sdf");
    struct Case {
        const char* mol;
        int sigma;
    };
    for (const Case& c : {Case{"carbon_dioxide", 2}, Case{"hydrogen_cyanide", 1},
                          Case{"acetylene", 2}, Case{"diacetylene", 2},
                          Case{"carbonyl_sulfide", 1}, Case{"carbon_disulfide", 2},
                          Case{"nitrous_oxide", 1}, Case{"cyanoacetylene", 1},
                          Case{"cyanogen", 2}, Case{"dicyanoacetylene", 2},
                          Case{"hydrogen_chloride", 1}, Case{"nitrogen", 2}}) {
        SCOPED_TRACE(c.mol);
        VibFixture s;
        s.load(set.at(c.mol));
        s.minimize();
        const auto& v = s.run(s.vib_path());
        ASSERT_TRUE(v.done);
        ASSERT_EQ(v.ishape, 1);
        EXPECT_EQ(v.numsym, c.sigma);
        const double I = principal_moments(*s.atom).maxCoeff();
        const double k = 1.380649e-16, hp = 6.62607015e-27, R = 1.987204;
        const double want =
            R * (std::log(8 * M_PI * M_PI * I * k * 298.15 / (c.sigma * hp * hp)) + 1.0);
        EXPECT_NEAR(v.thermo.rot.s, want, 0.01);
    }
}

// The rotational entropy of a non-linear molecule is the rigid rotor's,
// R (ln(sqrt(pi Ia Ib Ic) (8 pi^2 k T / h^2)^1.5 / sigma) + 3/2), with the
// symmetry number of its point group, and the vibrational entropy the sum
// of the harmonic oscillators' R (u / (e^u - 1) - ln(1 - e^-u)), u = hc nu / kT,
// over the 3N - 6 modes (CODATA 2018 constants here). The program's closed
// forms keep their rounded constants, which leave hexafluorobenzene's
// rotational entropy 0.010 and coronene's vibrational entropy 0.011 cal/mol/K
// low, so the bound is 0.02.
TEST(NormalModes, NonLinearEntropiesAreTheRigidRotorsAndTheOscillators)
{
    const auto set = sdf_set("compute/vibrate/rotor_set.sdf");
    struct Case {
        const char* mol;
        const char* group;
        int sigma;
    };
    for (const Case& c : {Case{"water", "C2v", 2}, Case{"ammonia", "C3v", 3},
                          Case{"methane", "Td", 12}, Case{"allene", "D2d", 4},
                          Case{"chloroform", "C3v", 3}, Case{"hexafluorobenzene", "D6h", 12},
                          Case{"adamantane", "Td", 12}, Case{"coronene", "D6h", 12}}) {
        SCOPED_TRACE(c.mol);
        VibFixture s;
        s.load(set.at(c.mol));
        s.minimize();
        const auto& v = s.run(s.vib_path());
        ASSERT_TRUE(v.done);
        EXPECT_EQ(v.group, c.group);
        EXPECT_EQ(v.numsym, c.sigma);
        const Eigen::Vector3d I = principal_moments(*s.atom);
        const double k = 1.380649e-16, hp = 6.62607015e-27, cl = 2.99792458e10;
        const double R = 8.314462618 / 4.184;
        const double q = std::sqrt(M_PI * I[0] * I[1] * I[2]) / c.sigma *
                         std::pow(8 * M_PI * M_PI * k * 298.15 / (hp * hp), 1.5);
        EXPECT_NEAR(v.thermo.rot.s, R * (std::log(q) + 1.5), 0.02);
        // The 3N - 6 modes of largest magnitude.
        std::vector<double> f = v.freq;
        std::sort(f.begin(), f.end(),
                  [](double a, double b) { return std::fabs(a) > std::fabs(b); });
        f.resize(3 * s.atom->get_natom() - 6);
        double sv = 0.0;
        for (double nu : f) {
            ASSERT_GT(nu, 0.0);
            const double u = hp * cl * nu / (k * 298.15);
            sv += R * (u / std::expm1(u) - std::log(-std::expm1(-u)));
        }
        EXPECT_NEAR(v.thermo.vib.s, sv, 0.02);
    }
}

}  // namespace

namespace {

// Phenylacetylene's pi system under TKF, the terminal sp carbon among it:
// the minimisation and the normal-mode job print nothing.
TEST(NormalModes, NothingPrintedForAPiSystemUnderTkf)
{
    VibFixture s(ffid::TKF);
    s.load(sdf_set("compute/vibrate/pi_set.sdf").at("phenylacetylene"));
    for (int i = 0; i < s.atom->get_natom(); ++i)
        if (s.atom->get_atomnum(i) == 6)
            s.atom->set_flags(i, atomflag::PI);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    s.minimize();
    const auto& v = s.run(s.vib_path());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(v.done);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

}  // namespace

namespace {

// Point groups kept through the program's own MMFF94 minimisation, from
// RDKit's MMFF94 minima (tests/data/geometry/pointgroup_set.sdf).
TEST(NormalModes, PointGroupsSurviveTheMinimisation)
{
    const auto set = sdf_set("geometry/pointgroup_set.sdf");
    const std::pair<const char*, const char*> cases[] = {
        {"water", "C2v"},          {"ammonia", "C3v"},
        {"methane", "Td"},         {"chloromethane", "C3v"},
        {"dichloromethane", "C2v"}, {"tetrachloromethane", "Td"},
        {"neopentane", "Td"},      {"formaldehyde", "C2v"},
        {"methanol", "Cs"},        {"ethylene", "D2h"},
        {"ethane", "D3d"},         {"allene", "D2d"},
        {"trans_diazene", "C2h"},  {"cis_diazene", "C2v"},
        {"trans_dichloroethene", "C2h"}, {"hydrogen_peroxide", "C2"},
        {"bromochlorofluoromethane", "C1"}, {"cyclopropane", "D3h"},
        {"cyclohexane", "D3d"},    {"benzene", "D6h"},
        {"naphthalene", "D2h"},    {"spiropentane", "D2d"},
        {"adamantane", "Td"},      {"urotropine", "Td"},
        {"cubane", "Oh"},          {"carbon_dioxide", "D*h"},
        {"hydrogen_cyanide", "C*v"}, {"acetylene", "D*h"},
        {"trans_decalin", "C2h"},  {"dioxane", "C2h"},
        {"bicyclooctane", "D3h"},  {"norbornane", "C2v"},
        {"pyrazine", "D2h"},       {"triazine", "D3h"},
        {"hexafluorobenzene", "D6h"}, {"benzoquinone", "D2h"},
        {"trimethylamine", "C3v"}, {"isobutane", "C3v"},
        {"tetramethylsilane", "Td"}, {"ethylene_oxide", "C2v"},
        {"cyclobutane", "D2d"},    {"dimethylacetylene", "D3h"},
        {"thiophene", "C2v"},
        // The outer rings of the Kekule structure with two double bonds of
        // their own were found aromatic only in a third pass: MMFF94 typed
        // six carbons vinylic (type 2), and the minimum came out D3h (TKF Cs).
        {"coronene", "D6h"},
    };
    for (int field : {ffid::MMFF94, ffid::MM3, ffid::TKF})
    for (double noise : {0.0, 0.01})
    for (const auto& [mol, group] : cases) {
        SCOPED_TRACE(std::string(mol) + " field " + std::to_string(field) + " noise " + std::to_string(noise));
        VibFixture s(field);
        s.load(set.at(mol));
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> u(-noise, noise);
        for (int i = 0; i < s.atom->get_natom(); ++i) {
            s.atom->set_x(i, s.atom->get_x(i) + u(gen));
            s.atom->set_y(i, s.atom->get_y(i) + u(gen));
            s.atom->set_z(i, s.atom->get_z(i) + u(gen));
        }
        s.minimize();
        double ix = 0, iy = 0, iz = 0;
        std::string g;
        Ptgrp pg(s.atom.get(), &ix, &iy, &iz, g);
        EXPECT_EQ(g, group);
    }
}

}  // namespace
