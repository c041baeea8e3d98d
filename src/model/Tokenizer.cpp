/*
 * Cuts a held string into words by moving one read position through it: next() skips delimiters
 * and collects characters up to the following one, and split() repeats that until an empty word
 * marks the end.
 */
#include "model/Tokenizer.h"

const std::string DEFAULT_DELIMITER = " :,\t\v\n\r\f";
const std::string XML_DELIMITER = " <>\"\\";

Tokenizer::Tokenizer() : delimiter(DEFAULT_DELIMITER), currPos(buffer.begin()) {}

Tokenizer::Tokenizer(const Tokenizer& other)
    : buffer(other.buffer), token(other.token), delimiter(other.delimiter),
      currPos(buffer.begin() + (other.currPos - other.buffer.begin()))
{
}

Tokenizer& Tokenizer::operator=(const Tokenizer& other)
{
    if (this != &other) {
        // The position travels as an offset, because an iterator into the other buffer is no use
        // in this one.
        const auto offset = other.currPos - other.buffer.begin();
        buffer = other.buffer;
        token = other.token;
        delimiter = other.delimiter;
        currPos = buffer.begin() + offset;
    }
    return *this;
}

void Tokenizer::set(const std::string& text, const std::string& delim)
{
    buffer = text;
    delimiter = delim;
    // Assigning the buffer can invalidate the old iterator, so it is taken anew.
    currPos = buffer.begin();
}

std::string Tokenizer::next()
{
    if (buffer.empty())
        return std::string();
    token.clear();
    skipDelimiter();
    while (currPos != buffer.end() && !isDelimiter(*currPos)) {
        token += *currPos;
        ++currPos;
    }
    return token;
}

// Starts at the current position, so words already taken by next() are left out: "a, b" after one
// next() gives only "b".
std::vector<std::string> Tokenizer::split()
{
    std::vector<std::string> words;
    for (std::string w = next(); !w.empty(); w = next())
        words.push_back(w);
    return words;
}

void Tokenizer::skipDelimiter()
{
    while (currPos != buffer.end() && isDelimiter(*currPos))
        ++currPos;
}

bool Tokenizer::isDelimiter(char c) const
{
    return delimiter.find(c) != std::string::npos;
}

XMLTokenizer::XMLTokenizer()
{
    delimiter = XML_DELIMITER;
}

void XMLTokenizer::set(const std::string& text, const std::string& delim)
{
    Tokenizer::set(text, delim);
}
