// Numbers of text files: what the readers take from a field is the value
// std::from_chars gives for it, to the last bit.
#include "formats/hub_fixture.h"

#include "formats/textfile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// from_chars on the word, a leading '+' dropped, finite values only.
bool reference(const std::string& word, double& v)
{
    const char* b = word.data();
    const char* e = b + word.size();
    if (b != e && *b == '+')
        ++b;
    if (b == e)
        return false;
    const auto r = std::from_chars(b, e, v, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(Numbers, DecimalsReadAsFromCharsReadsThem)
{
    std::vector<std::string> words = {"0", "-0", "-0.000", "5.", ".5", "-.5", "+1.25", "+-1",
                                      "0.1", "0.3", "123456789012.345", "999999999999999",
                                      "9999999999999999", "1234567890123456.5", "1.7976931348623157",
                                      "1.5e1", "-2E-3", "1e400", "", "-", ".", "+", "1.2.3", " 1",
                                      "1 ", "12a", "0x10", "inf", "nan"};
    // The coordinates of fixed-column files, at every width and precision
    // they are written with.
    char buf[64];
    for (long long i = -2000000; i <= 2000000; i += 997)
        for (const char* format : {"%.1f", "%.2f", "%.3f", "%.4f", "%.6f"}) {
            std::snprintf(buf, sizeof buf, format, static_cast<double>(i) / 1000.0 + 1e-9 * (i % 7));
            words.push_back(buf);
        }
    for (const std::string& w : words) {
        double want = 0.0, got = -7.0;
        const bool ok = reference(w, want);
        ASSERT_EQ(textfile::to_double(w, got), ok) << '"' << w << '"';
        if (ok)
            EXPECT_TRUE(same_bits(got, want)) << '"' << w << "\" " << got << " " << want;
        else
            EXPECT_EQ(got, -7.0) << '"' << w << '"';
    }
}

// The coordinate columns of a PDB atom record, in the written form and in
// the forms other writers use (an exponent, a tab, a blank after the number,
// a sign of its own); a field that holds no number stops the read.
TEST(Numbers, PdbCoordinateColumnsReadAsTheirNumbers)
{
    struct Row {
        const char* field;  // eight columns
        double value;
    };
    const Row rows[] = {
        {"  -0.000", -0.0},   {"  12.345", 12.345},     {"1234.567", 1234.567}, {"-999.999", -999.999},
        {"    12.5", 12.5},   {"   12.5 ", 12.5},       {"   1.5e1", 15.0},     {"\t  1.250", 1.25},
        {"      +3", 3.0},    {"     -.5", -0.5},       {"      7.", 7.0},      {"0.000001", 1e-6},
    };
    std::string text;
    int serial = 0;
    for (const Row& r : rows) {
        ASSERT_EQ(std::strlen(r.field), 8u);
        char line[128];
        // The row's field as x, and as y and z beside plain numbers.
        const int first = ++serial, second = ++serial;
        std::snprintf(line, sizeof line, "ATOM  %5d  C   ALA A%4d    %s%8.3f%8.3f  1.00  0.00           C\n",
                      first, first, r.field, 3.0 * first, 0.0);
        text += line;
        std::snprintf(line, sizeof line, "ATOM  %5d  C   ALA A%4d    %8.3f%s%8.3f  1.00  0.00           C\n",
                      second, second, 100.0 + 3.0 * second, r.field, 50.0);
        text += line;
    }
    text += "END\n";
    // The reader itself: the read pipeline then centres the structure.
    Hub h;
    const std::string path = h.out("columns.pdb");
    Hub::spit(path, text);
    h.atom->increment_molecule();
    ASSERT_TRUE(h.hub->read_pdb(path, 1));
    ASSERT_EQ(h.atom->get_natom(), 2 * static_cast<int>(std::size(rows)));
    for (size_t k = 0; k < std::size(rows); ++k) {
        const double x = h.atom->get_x(static_cast<int>(2 * k)), y = h.atom->get_y(static_cast<int>(2 * k + 1));
        EXPECT_TRUE(same_bits(x, rows[k].value)) << rows[k].field << ": " << x;
        EXPECT_TRUE(same_bits(y, rows[k].value)) << rows[k].field << ": " << y;
    }

    // Coordinates as written, spread over the range the columns hold.
    {
        std::string many;
        std::vector<double> want;
        char line[128];
        for (int i = 0; i < 3000; ++i) {
            double v[3];
            char field[3][16];
            for (int a = 0; a < 3; ++a) {
                const long long m = (static_cast<long long>(i) * 7919 * (a + 1) + 17 * a) % 1999999 - 999999;
                std::snprintf(field[a], sizeof field[a], "%8.3f", static_cast<double>(m) / 1000.0);
                ASSERT_TRUE(reference(std::string(textfile::trim_view(field[a])), v[a])) << field[a];
                want.push_back(v[a]);
            }
            std::snprintf(line, sizeof line, "ATOM  %5d  C   ALA A%4d    %s%s%s  1.00  0.00           C\n",
                          i + 1, i / 10 + 1, field[0], field[1], field[2]);
            many += line;
        }
        many += "END\n";
        Hub g;
        const std::string p = g.out("spread.pdb");
        Hub::spit(p, many);
        g.atom->increment_molecule();
        ASSERT_TRUE(g.hub->read_pdb(p, 1));
        ASSERT_EQ(g.atom->get_natom(), 3000);
        int same = 0;
        for (int i = 0; i < 3000; ++i)
            same += same_bits(g.atom->get_x(i), want[3 * i]) && same_bits(g.atom->get_y(i), want[3 * i + 1]) &&
                    same_bits(g.atom->get_z(i), want[3 * i + 2]);
        EXPECT_EQ(same, 3000);
    }

    // A coordinate field without a number.
    for (const char* bad : {"   1.2.3", "     abc", "   12-34"}) {
        char line[128];
        std::snprintf(line, sizeof line, "ATOM      1  C   ALA A   1    %s%8.3f%8.3f  1.00  0.00           C\nEND\n",
                      bad, 0.0, 0.0);
        RecordingPrompt prompts;
        Hub b;
        const std::string p = b.out("bad_column.pdb");
        Hub::spit(p, line);
        EXPECT_FALSE(b.read(p, ftype::PDB)) << bad;
        EXPECT_EQ(b.atom->get_natom(), 0) << bad;
    }
}
