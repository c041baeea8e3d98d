// The vibration and spectra store.
#include "orbitals/freqData.h"

#include "support/recording_prompt.h"
#include "support/store_fixture.h"

#include <gtest/gtest.h>

struct FreqDataTest : ::testing::Test, StoreFixture {
    RecordingPrompt prompts;
    FreqData vib{atom.get()};
    void atoms(int n)
    {
        for (int i = 0; i < n; ++i)
            atom->make_atom("C", 1.5 * i, 0, 0);
    }
};

TEST_F(FreqDataTest, EmptyStores)
{
    EXPECT_EQ(vib.get_nvib(), 0);
    EXPECT_FALSE(vib.ir_available() || vib.vcd_available() || vib.nmr_available() ||
                 vib.uv_available());
    atoms(2);
    vib.set_nvib(6);
    vib.allocate_frequency(6);
    vib.allocate_intensity(6);
    vib.set_nmr_shift(1.0);
    vib.set_uvFreq(200, 0.1);
    vib.initFreqData();
    EXPECT_EQ(vib.get_nvib(), 0);
    EXPECT_FALSE(vib.ir_available() || vib.vcd_available() || vib.nmr_available() ||
                 vib.uv_available());
}

TEST_F(FreqDataTest, ModeLengthMismatchIsReportedAndKept)
{
    atoms(4);
    vib.set_nvib(9);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].title, "Processing Frequency Data");
    EXPECT_EQ(prompts.asked[0].text,
              "Nvibrations is not equal to 3*number of atoms. The data may be corrupted.");
    vib.allocate_normal_modes(9);
    EXPECT_EQ(vib.get_nmode_rows(), 9);
    EXPECT_EQ(vib.get_normal_mode(8, 8), 0.0);
}

TEST_F(FreqDataTest, ModeMatrixSizes)
{
    atoms(2);
    vib.set_nvib(6);
    vib.allocate_normal_modes(36);
    EXPECT_EQ(vib.get_nmode_rows(), 6);
    vib.set_normal_mode(5, 5, 1.0);
    vib.allocate_normal_modes(7);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text,
              "Error allocating space for normal modes. Nvib and requested space are not "
              "consistent . The data may be corrupted.");
    EXPECT_EQ(vib.get_normal_mode(5, 5), 1.0);
}

TEST_F(FreqDataTest, IntensitiesSizeRotationalStrengths)
{
    vib.allocate_intensity(6);
    EXPECT_TRUE(vib.vcd_available());
    EXPECT_EQ(vib.get_rot_strength(5), 0.0);
    vib.allocate_frequency(4);
    EXPECT_EQ(vib.get_nvib(), 4);
    EXPECT_EQ(vib.get_frequency(3), 0.0);
}

TEST_F(FreqDataTest, OutOfRangeSpectraReadZero)
{
    vib.set_nmr_shift(30.5);
    vib.set_uvFreq(250.0, 0.2);
    EXPECT_EQ(vib.get_nmr_shift(1), 0.0);
    EXPECT_EQ(vib.get_nmr_shift(-1), 0.0);
    EXPECT_EQ(vib.get_uvFreq(1), 0.0);
    EXPECT_EQ(vib.get_osc_strength(-1), 0.0);
    EXPECT_EQ(vib.get_osc_strength(0), 0.2);
    vib.set_nmr_shift(31.5);
    EXPECT_EQ(vib.get_num_nmr(), 2);
    EXPECT_EQ(vib.get_nmr_shift(1), 31.5);
}

TEST_F(FreqDataTest, ModesOfAStructureReadBesideAnother)
{
    atoms(5);
    vib.set_first_atom(2);
    vib.set_nvib(9);
    EXPECT_TRUE(prompts.asked.empty());
}

// Modes given in part: a short row is padded with zeros, a mode without
// components reads zero everywhere, and the store still has a row slot for
// every mode of the length.
TEST_F(FreqDataTest, ModesGivenInPartReadZeroBeyondTheirComponents)
{
    atoms(2);
    const std::vector<double> freq{100.0, 200.0, 300.0};
    const std::vector<double> inten{1.0, 2.0, 3.0};
    const std::vector<std::vector<double>> modes{{0.5, 0.25}, {}, {1, 2, 3, 4, 5, 6}};
    vib.store_modes(0, 6, freq, inten, modes);
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(vib.get_nvib(), 3);
    EXPECT_EQ(vib.get_nmode_rows(), 6);
    EXPECT_EQ(vib.get_normal_mode(0, 1), 0.25);
    EXPECT_EQ(vib.get_normal_mode(0, 5), 0.0);
    EXPECT_EQ(vib.get_normal_mode(1, 0), 0.0);
    EXPECT_EQ(vib.get_normal_mode(2, 5), 6.0);
    EXPECT_EQ(vib.get_normal_mode(4, 2), 0.0);
    EXPECT_EQ(vib.get_frequency(2), 300.0);
    // A component set on a mode stored without any makes its row whole.
    vib.set_normal_mode(1, 3, 0.75);
    EXPECT_EQ(vib.get_normal_mode(1, 3), 0.75);
    EXPECT_EQ(vib.get_normal_mode(1, 5), 0.0);
}
