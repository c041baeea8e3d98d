// Leading-blank trim of fixed-width fields.

#include <gtest/gtest.h>

#include "model/ftrim.h"

namespace {

TEST(FtrimTest, RemovesLeadingSpacesOnly)
{
    // Only spaces at the front go: a tab stops the trim, trailing blanks stay, and a field of
    // nothing but spaces becomes empty.
    const std::pair<std::string, std::string> rows[] = {
        {"   C-H  ", "C-H  "}, {"C-H", "C-H"},   {"", ""},        {"    ", ""},
        {"\t x", "\t x"},     {" \tx ", "\tx "}, {" a b ", "a b "},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(ftrim(in), out) << '"' << in << '"';
}

}  // namespace
