// The number helpers shared by the quantum-chemistry readers.
#include "qm/qmread.h"

#include <gtest/gtest.h>

namespace {

// Both helpers get each text: blanks around the number and a sign are accepted, while trailing
// text, a lone sign or 2147483648, one past the largest int, is refused.
TEST(QmRead, IntegerIsTheWholeFieldWithinAnInt)
{
    const struct {
        const char* text;
        bool whole;
        int value;
    } rows[] = {
        {"12", true, 12},
        {"  -7 ", true, -7},
        {"+3", true, 3},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
        {"12abc", false, 0},
        {"1.5", false, 0},
        {"", false, 0},
        {"-", false, 0},
    };
    for (const auto& r : rows) {
        // No row expects -99, so a success that leaves v unwritten fails below.
        int v = -99;
        EXPECT_EQ(qmread::is_integer(r.text, &v), r.whole) << r.text;
        if (r.whole) {
            EXPECT_EQ(v, r.value) << r.text;
        }
        // integer() returns no success flag, so a refused text such as "12abc" must come back as
        // 0.
        EXPECT_EQ(qmread::integer(r.text), r.value) << r.text;
    }
}

}  // namespace
