#pragma once
// Splits one line of text into words separated by any run of delimiter
// characters. No quoting or escaping; a word is never empty.

#include <string>
#include <vector>

extern const std::string DEFAULT_DELIMITER;  // " :,\t\v\n\r\f"
extern const std::string XML_DELIMITER;      // " <>\"\\"

class Tokenizer {
public:
    Tokenizer();
    // Copies keep their read position inside their own buffer.
    Tokenizer(const Tokenizer& other);
    Tokenizer& operator=(const Tokenizer& other);
    void set(const std::string& text, const std::string& delim = DEFAULT_DELIMITER);
    std::string next();
    std::vector<std::string> split();

protected:
    void skipDelimiter();
    bool isDelimiter(char c) const;

    std::string buffer;
    std::string token;
    std::string delimiter;
    std::string::const_iterator currPos;
};

// The same machine with the XML markup delimiters by default; the CML reader
// uses it.
class XMLTokenizer : public Tokenizer {
public:
    XMLTokenizer();
    void set(const std::string& text, const std::string& delim = XML_DELIMITER);
};
