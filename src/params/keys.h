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
