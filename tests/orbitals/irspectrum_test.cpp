// The IR spectrum of the vibration panel: range, sticks, selection and
// broadening, on made-up modes and on MOPAC's modes of benzene.
#include "orbitals/freqData.h"
#include "orbitals/irSpectrum.h"

#include "support/recording_prompt.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

struct Mode {
    double freq, inten;
};

// The values of a counted AUX block "KEY...[n]=", read here on their own.
std::vector<double> aux_block(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(key) == std::string::npos || line.find('[') == std::string::npos)
            continue;
        const int n = std::stoi(line.substr(line.find('[') + 1));
        std::vector<double> v;
        while (static_cast<int>(v.size()) < n && std::getline(in, line)) {
            std::istringstream w(line);
            double d;
            while (w >> d)
                v.push_back(d);
        }
        return v;
    }
    return {};
}

}  // namespace

struct IrSpectrumTest : ::testing::Test, StoreFixture {
    RecordingPrompt prompts;
    FreqData vib{atom.get()};

    // Modes on a structure of one atom per three modes (rounded up).
    void fill(const std::vector<Mode>& modes)
    {
        const int n = static_cast<int>(modes.size());
        for (int i = 0; i < (n + 2) / 3; ++i)
            atom->make_atom("C", 1.5 * i, 0, 0);
        const int len = 3 * atom->get_natom();
        vib.set_nvib(len);
        vib.allocate_frequency(n);
        vib.allocate_normal_modes(len);
        vib.allocate_intensity(n);
        for (int i = 0; i < n; ++i) {
            vib.set_frequency(i, modes[i].freq);
            vib.set_intensity(i, modes[i].inten);
        }
    }
};

TEST_F(IrSpectrumTest, RangeSticksAndSelection)
{
    struct Case {
        const char* name;
        std::vector<Mode> modes;
        int minRange, maxRange, select;
        std::vector<std::pair<int, double>> sticks;  // wavenumber, summed intensity
    };
    const std::vector<Case> cases = {
        {"empty store", {}, 0, 4000, 0, {}},
        {"4000.5 widens the top", {{4000.5, 1.0}}, 0, 5000, 0, {{4000, 1.0}}},
        {"-150 lowers the bottom", {{-150.0, 1.0}, {1000.0, 2.0}}, -1000, 4000, 1,
         {{-150, 1.0}, {1000, 2.0}}},
        {"-8 leaves the bottom", {{-8.0, 0.0}, {500.0, 1.0}}, 0, 4000, 1, {{500, 1.0}}},
        {"one bin adds", {{1650.2, 10.0}, {1650.9, 30.0}}, 0, 4000, 1, {{1650, 40.0}}},
        {"no bin at 4000.0 or -5", {{4000.0, 5.0}, {-5.0, 7.0}}, 0, 4000, 1, {}},
        {"first of equals", {{1000.0, 10.0}, {2000.0, 30.0}, {3000.0, 30.0}}, 0, 4000, 1,
         {{1000, 10.0}, {2000, 30.0}, {3000, 30.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        atom->init();
        vib.initFreqData();
        fill(c.modes);
        const IrSpectrum s = build_ir_spectrum(vib);
        EXPECT_EQ(s.minRange, c.minRange);
        EXPECT_EQ(s.maxRange, c.maxRange);
        EXPECT_EQ(s.Range, c.maxRange - c.minRange);
        ASSERT_EQ(static_cast<int>(s.sticks.size()), s.Range);
        ASSERT_EQ(static_cast<int>(s.array.size()), s.Range);
        EXPECT_EQ(s.select, c.select);
        double total = 0.0, expected = 0.0;
        for (double v : s.sticks)
            total += v;
        for (const auto& [w, inten] : c.sticks) {
            EXPECT_DOUBLE_EQ(s.sticks[w - s.minRange], inten) << w;
            expected += inten;
        }
        EXPECT_DOUBLE_EQ(total, expected);
        double top = 0.0;
        for (double v : s.array) {
            EXPECT_TRUE(std::isfinite(v));
            top = std::max(top, v);
        }
        // Scaled to 1 when there is a spectrum, flat on the zero line when not.
        EXPECT_DOUBLE_EQ(top, expected > 0.0 ? 1.0 : 0.0);
    }
}

TEST_F(IrSpectrumTest, BenzenePairsFromMopacGiveDoubleSticks)
{
    const std::string aux = std::string(ZIN_TEST_DATA) + "/orbitals/vib/benzene.aux";
    const auto freq = aux_block(aux, "VIB._FREQ");
    const auto tdip = aux_block(aux, "VIB._T_DIP");
    ASSERT_EQ(freq.size(), 36u);
    ASSERT_EQ(tdip.size(), 36u);
    std::vector<Mode> modes;
    for (size_t i = 0; i < freq.size(); ++i)
        modes.push_back({freq[i], tdip[i]});
    fill(modes);
    const IrSpectrum s = build_ir_spectrum(vib);
    // The IR-active E1u pairs of benzene: each pair's bin holds both modes.
    int pairs = 0;
    for (size_t i = 0; i + 1 < freq.size(); ++i)
        if (tdip[i] > 0.01 && freq[i] == freq[i + 1] && tdip[i] == tdip[i + 1]) {
            ++pairs;
            EXPECT_DOUBLE_EQ(s.sticks[s.bin_of(freq[i])], 2.0 * tdip[i]) << freq[i];
        }
    EXPECT_EQ(pairs, 3);
    // The highest band is that of the largest summed intensity: heights
    // follow intensities, not intensity times wavenumber.
    int peak = 0, strongest = 0;
    for (int k = 0; k < s.Range; ++k) {
        if (s.array[k] > s.array[peak])
            peak = k;
        if (s.sticks[k] > s.sticks[strongest])
            strongest = k;
    }
    EXPECT_NEAR(peak, strongest, 1);
}

TEST_F(IrSpectrumTest, ASilentModeBelowZeroMovesTheRangeButNotTheCurve)
{
    const std::vector<Mode> real = {{1167.0, 0.3}, {1251.0, 0.1}, {1500.0, 0.2},
                                    {1789.0, 1.0}, {2830.0, 0.4}, {2870.0, 0.5}};
    fill(real);
    const IrSpectrum plain = build_ir_spectrum(vib);
    atom->init();
    vib.initFreqData();
    std::vector<Mode> with = real;
    with.push_back({-13.0, 0.0});
    fill(with);
    const IrSpectrum moved = build_ir_spectrum(vib);
    ASSERT_EQ(plain.minRange, 0);
    ASSERT_EQ(moved.minRange, -1000);
    ASSERT_EQ(moved.maxRange, 4000);
    for (int w = 0; w < 4000; ++w)
        ASSERT_NEAR(moved.array[w + 1000], plain.array[w], 1e-12) << w;
}
