#include "model/Tokenizer.h"

#include <gtest/gtest.h>

using Words = std::vector<std::string>;

TEST(Tokenizer, SplitsOnDefaultDelimiters)
{
    struct Case { std::string line; Words words; } cases[] = {
        {"", {}},
        {" \t ,, \t", {}},
        {"  C1  1.000,-2.5:3 ", {"C1", "1.000", "-2.5", "3"}},
        {"1,5", {"1", "5"}},
        {"12:30", {"12", "30"}},
        {"\"two words\"", {"\"two", "words\""}},
        {"a\r\n", {"a"}},
    };
    Tokenizer t;
    for (const Case& c : cases) {
        t.set(c.line, DEFAULT_DELIMITER);
        EXPECT_EQ(t.split(), c.words) << c.line;
    }
    t.set("", DEFAULT_DELIMITER);
    EXPECT_EQ(t.next(), "");
}

TEST(Tokenizer, XmlDelimiters)
{
    XMLTokenizer t;
    t.set("<atom id=\"a1\" elementType=\"C\"/>", XML_DELIMITER);
    EXPECT_EQ(t.split(), (Words{"atom", "id=", "a1", "elementType=", "C", "/"}));
    t.set("\t<bond/>\r", XML_DELIMITER);
    EXPECT_EQ(t.split(), (Words{"\t", "bond/", "\r"}));
}

TEST(Tokenizer, NextThenSplitAndReuse)
{
    Tokenizer t;
    t.set("one two three four five");
    EXPECT_EQ(t.next(), "one");
    EXPECT_EQ(t.next(), "two");
    EXPECT_EQ(t.split(), (Words{"three", "four", "five"}));
    EXPECT_EQ(t.next(), "");
    t.set("six seven");
    EXPECT_EQ(t.next(), "six");
    Tokenizer copy = t;  // a copy reads on from the same place in its own text
    t.set("other");
    EXPECT_EQ(copy.next(), "seven");
}
