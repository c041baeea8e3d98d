#pragma once
// Parameter keys. Entries for combinations of atom types are found by a text
// key: each type written as a decimal number right-aligned in three places,
// filled with the digit 0 (6 gives "006", a longer number is written whole),
// concatenated in the order given ("006001"). "000" is the wildcard type.
// Entries for a pair of types stored as numbers use first * 1000 + second.

#include <string>

// A type field as it stands in a file, padded on the left with '0' to three
// characters; the text is not checked or converted ("06" gives "006").
inline std::string pad_type(const std::string& token)
{
    return token.size() >= 3 ? token : std::string(3 - token.size(), '0') + token;
}

inline std::string type_key(int t) { return pad_type(std::to_string(t)); }

inline std::string make_key(int a, int b) { return type_key(a) + type_key(b); }
inline std::string make_key(int a, int b, int c) { return make_key(a, b) + type_key(c); }
inline std::string make_key(int a, int b, int c, int d)
{
    return make_key(a, b) + make_key(c, d);
}

inline int pair_key(int first, int second) { return first * 1000 + second; }

#include <cstdint>

// A key given by its type numbers (one to four), standing for the text
// make_key gives them: it equals a row's key exactly when that text does.
// Numbers of 0 to 999 (those of every field) pack into one integer, so that
// a look-up builds no text; other numbers are compared by their text.
class PackedKey {
public:
    PackedKey() = default;  // no key: matches no row
    PackedKey(int a, int b) : n(2), t{a, b, 0, 0} {}
    PackedKey(int a, int b, int c) : n(3), t{a, b, c, 0} {}
    PackedKey(int a, int b, int c, int d) : n(4), t{a, b, c, d} {}

    bool empty() const { return n == 0; }
    // The packed key; false when a number lies outside 0 .. 999.
    bool code(std::uint64_t& out) const
    {
        std::uint64_t c = static_cast<std::uint64_t>(n) << 40;
        for (int i = 0; i < n; ++i) {
            if (t[i] < 0 || t[i] > 999)
                return false;
            c |= static_cast<std::uint64_t>(t[i]) << (10 * (3 - i));
        }
        out = c;
        return true;
    }
    std::string text() const
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += type_key(t[i]);
        return s;
    }

private:
    int n = 0;
    int t[4] = {0, 0, 0, 0};
};

// The packed key of a key text of one to four groups of three digits (the
// form make_key gives numbers of 0 to 999); false for any other text.
inline bool pack_key_chars(const char* s, std::size_t len, std::uint64_t& out)
{
    if (len == 0 || len > 12 || len % 3 != 0)
        return false;
    const int n = static_cast<int>(len / 3);
    std::uint64_t c = static_cast<std::uint64_t>(n) << 40;
    for (int i = 0; i < n; ++i, s += 3) {
        const unsigned d0 = static_cast<unsigned char>(s[0]) - unsigned{'0'};
        const unsigned d1 = static_cast<unsigned char>(s[1]) - unsigned{'0'};
        const unsigned d2 = static_cast<unsigned char>(s[2]) - unsigned{'0'};
        if (d0 > 9 || d1 > 9 || d2 > 9)
            return false;
        c |= static_cast<std::uint64_t>(d0 * 100 + d1 * 10 + d2) << (10 * (3 - i));
    }
    out = c;
    return true;
}

inline bool pack_key_text(const std::string& text, std::uint64_t& out)
{
    return pack_key_chars(text.data(), text.size(), out);
}
