#pragma once
// ChemDraw binary documents (CDX). A document is a tree of objects, each an
// object tag and ID, its properties (tag, length, value) and child objects,
// closed by an end mark; integers are little-endian. The parser reads the
// whole document and checks it before the store sees anything: nodes of
// fragments become atoms at their drawing positions, bonds become bonds, and
// wedged and hashed bonds lift an atom 0.3 A out of the drawing plane so that
// typing and minimisation see the drawn configuration.

#include <QString>

#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

class Atom;

// One node as read (positions in A, z from the wedges).
struct CDATOM {
    int atomnum = 6;
    int charge = 0;
    std::string name;
    double x = 0.0, y = 0.0, z = 0.0;
    std::uint32_t id = 0;
    int fragment = 0;
    bool hasElement = false;  // the node gave its element number
    int nodeType = 0;         // 0 unspecified, 1 element, 2 and on lists, labels, R-groups ...
    std::string label;        // the text of the node's label, if it has one
};

// One bond as read: the node IDs of its ends, the order and display codes.
struct CDBOND {
    std::uint32_t start = 0, end = 0;
    int order = 1;
    int stereo = 0;
    int fragment = 0;
};

// The item reader over the document's bytes.
class CDXReader {
public:
    // Reads the whole stream and checks the "VjCD0100" header.
    explicit CDXReader(std::istream& is);
    // The next item: an object start gives its tag, a property its tag
    // (passed over with objectsOnly), an end mark 0. With targetDepth -2
    // every object start and end mark is returned. 0 also at the end of the
    // data and after a fault (see ended and failed).
    std::uint16_t ReadNext(bool objectsOnly, int targetDepth);
    // The value of the last property, rewound.
    std::istream& data();
    int GetLen() const { return _len; }
    const std::string& GetData() const { return _buf; }
    std::uint32_t CurrentID() const { return ids.empty() ? 0 : ids.back(); }
    int GetDepth() const { return depth; }
    // The value of the last property as an unsigned little-endian number of
    // its length (1 to 4 bytes).
    std::uint32_t value() const;
    std::int32_t int32_at(int offset) const;

    bool failed() const { return !fault.isEmpty(); }
    bool ended() const { return done; }
    const QString& error() const { return fault; }
    void fail(const QString& why);

    // Objects nested deeper than this make the document bad.
    static constexpr int kMaxDepth = 64;

private:
    std::string bytes;
    std::size_t pos = 0;
    int depth = 0;
    std::vector<std::uint32_t> ids;
    std::string _buf;
    int _len = 0;
    std::istringstream _ss;
    bool done = false;
    QString fault;
};

// The parser: reads the document in the constructor into cdatoms and
// cdbonds; make() then puts it into the store.
class ChemdrawCDX {
public:
    // *status is 0 when the document was read whole, 1 when it is bad
    // (error() says why).
    ChemdrawCDX(std::istream& is, Atom* atom, int* status);

    bool TopLevelParser(CDXReader& cdxr, int ContainingGroup);
    bool DoFragment(CDXReader& cdxr);
    // The text of a text object (its style runs left out).
    std::string DoText(CDXReader& cdxr);

    // Appends the atoms and bonds; nodes whose element cannot be made, and
    // labels, abbreviations and R-groups that name no element, are left out
    // with their bonds and listed in `problems`. Returns the number
    // of atoms made.
    int make(std::vector<QString>& problems);

    const QString& error() const { return fault; }

    Atom* atom;
    std::vector<CDATOM> cdatoms;
    std::vector<CDBOND> cdbonds;

private:
    bool object(CDXReader& cdxr, std::uint16_t tag, int group);
    bool DoNode(CDXReader& cdxr, int fragment);
    bool DoBond(CDXReader& cdxr, int fragment);
    bool DoGraphic(CDXReader& cdxr);
    bool skip(CDXReader& cdxr);
    bool property_size(CDXReader& cdxr, const char* what, int want);
    int fragments = 0;
    bool equilibrium = false;
    QString fault;
};
