// The number reading of the parameter-file reader: its quick path gives
// exactly what the C library's strtod and strtol give for the whole token,
// and refuses what they would not read whole.

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "params/readutil.h"

namespace {

// What the C library makes of the whole token (false when it stops short,
// reads nothing, overflows or gives a value that is not finite).
bool c_real(const std::string& t, double& v)
{
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (t.empty() || *end != '\0' || end == t.c_str() || !std::isfinite(d))
        return false;
    v = d;
    return true;
}

bool c_int(const std::string& t, int& v)
{
    errno = 0;
    char* end = nullptr;
    const long l = std::strtol(t.c_str(), &end, 10);
    if (t.empty() || errno == ERANGE || *end != '\0' || end == t.c_str() || l < INT_MIN ||
        l > INT_MAX)
        return false;
    v = static_cast<int>(l);
    return true;
}

void expect_as_c(const std::string& t)
{
    SCOPED_TRACE("token \"" + t + "\"");
    double a = -7.0, b = -7.0;
    const bool ra = parread::parse_real(t, a), rb = c_real(t, b);
    EXPECT_EQ(ra, rb);
    if (ra && rb) {
        EXPECT_EQ(a, b);
        EXPECT_EQ(std::signbit(a), std::signbit(b));
    } else {
        EXPECT_EQ(a, -7.0);  // untouched
    }
    int i = -7, j = -7;
    const bool ia = parread::parse_int(t, i), ib = c_int(t, j);
    EXPECT_EQ(ia, ib);
    EXPECT_EQ(i, j);
}

}  // namespace

TEST(ParseNumbers, EdgeTokensReadAsTheCLibraryReadsThem)
{
    for (const char* t :
         {"0", "-0", "0.0", "-0.000", "5", "5.", ".5", "-.5", "+5", "+1.25", "-", ".", "-.",
          "1.2.3", "1e3", "1E-3", "-2.5e+2", "0x10", "0x1p3", "inf", "-inf", "nan", "1e400",
          "1e-400", "123456789", "-123456789", "1234567890", "2147483647", "2147483648",
          "-2147483648", "-2147483649", "99999999999999999999", "123456789012345",
          "1234567890123456", "0.1234567890123456789", "109.445", "0.736", "1.5x", "x1.5",
          "12-3", "--1", "", "0000000000000012", "1,5", "\xb5"})
        expect_as_c(t);
    // A NUL inside the token: the C library stops there and so reads it.
    expect_as_c(std::string("5\0x", 3));
}

TEST(ParseNumbers, GeneratedDecimalsReadAsTheCLibraryReadsThem)
{
    // Decimals of the forms the parameter files use and beyond: up to 20
    // digits with the point anywhere, signed or not.
    std::mt19937 gen(20261216);
    std::uniform_int_distribution<int> digit(0, 9), len(1, 20), coin(0, 3);
    for (int n = 0; n < 20000; ++n) {
        std::string t;
        if (coin(gen) == 0)
            t += '-';
        const int l = len(gen);
        const int point = coin(gen) == 0 ? -1 : std::uniform_int_distribution<int>(0, l)(gen);
        for (int k = 0; k < l; ++k) {
            if (k == point)
                t += '.';
            t += static_cast<char>('0' + digit(gen));
        }
        if (point == l)
            t += '.';
        expect_as_c(t);
        if (::testing::Test::HasFailure())
            break;
    }
}
