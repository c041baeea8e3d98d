// ChemDraw binary documents: the item reader, the parser and the hub's
// reader.
#include "formats/chemdraw.h"

#include "formats/files.h"
#include "formats/kekule.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/elements.h"
#include "model/prompt.h"

#include <QFile>
#include <QRegularExpression>

#include <iterator>
#include <map>

namespace {

// Tags with the top bit set start objects, which carry an ID and stay open until an end mark. The
// tags of the second group lack that bit and are properties with a length and a value.
constexpr std::uint16_t kGroup = 0x8002;
constexpr std::uint16_t kFragment = 0x8003;
constexpr std::uint16_t kNode = 0x8004;
constexpr std::uint16_t kBond = 0x8005;
constexpr std::uint16_t kText = 0x8006;
constexpr std::uint16_t kGraphic = 0x8007;

constexpr std::uint16_t kPosition = 0x0200;
constexpr std::uint16_t kNodeType = 0x0400;
constexpr std::uint16_t kElement = 0x0402;
constexpr std::uint16_t kTextString = 0x0700;
constexpr std::uint16_t kOrder = 0x0600;
constexpr std::uint16_t kDisplay = 0x0601;
constexpr std::uint16_t kBegin = 0x0604;
constexpr std::uint16_t kEnd = 0x0605;
constexpr std::uint16_t kArrow = 0x0A02;

constexpr int kHeaderLength = 28;
// Drawing units (1/65536 point) per A: a 30-point bond is 1.404 A.
constexpr double kUnitsPerAngstrom = 1400000.0;

bool is_object(std::uint16_t tag) { return (tag & 0x8000) != 0; }

// The element of a label such as "Cl", "CH3", "H3C", "NH2" or "O-": one
// element symbol, hydrogens written before or after it and a charge; 0 for
// anything else ("Ph", "Me", "R1", "OMe"). Acetyl and propyl are written as
// element symbols; they are taken as elements only where the node says it
// is one.
int label_element(const std::string& label, bool elementNode)
{
    // In "H3C" the leading group takes "H3" and leaves C as the symbol. A plain "H" still works,
    // because the optional group gives the letter back when no symbol would be left.
    static const QRegularExpression form(
        QStringLiteral("^(?:H\\d*)?([A-Z][a-z]?)(?:H\\d*)?(?:[+-]\\d*|\\d*[+-])?$"));
    const QRegularExpressionMatch m = form.match(QString::fromStdString(label));
    if (!m.hasMatch())
        return 0;
    const std::string symbol = m.captured(1).toStdString();
    if (!elementNode && (symbol == "Ac" || symbol == "Pr"))
        return 0;
    const int z = get_element_number(symbol);
    return z > 0 && z <= 103 ? z : 0;
}

}  // namespace

// ------------------------------------------------------------ item reader

CDXReader::CDXReader(std::istream& is)
    : bytes(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>())
{
    // After a fault here the object is still usable: ReadNext() returns 0 at once and failed() is
    // true.
    if (bytes.size() < 8 || bytes.compare(0, 8, "VjCD0100") != 0) {
        fail(QStringLiteral("it does not begin with the ChemDraw header \"VjCD0100\""));
        return;
    }
    if (bytes.size() < kHeaderLength) {
        fail(QStringLiteral("the data ends inside the header"));
        return;
    }
    pos = kHeaderLength;
}

void CDXReader::fail(const QString& why)
{
    // The first fault is kept, so the message names the place where reading went wrong and not a
    // later consequence.
    if (fault.isEmpty())
        fault = why;
}

// Walks the bytes one item at a time, keeping depth, the stack of open IDs and the last property.
// A negative targetDepth returns at every object start and end mark. Otherwise only children of an
// object at that depth and the end marks that lead back to it are returned, and deeper ones are
// passed over. Since 0 has three meanings, callers must ask failed() and ended() before taking it
// for an end mark.
std::uint16_t CDXReader::ReadNext(bool objectsOnly, int targetDepth)
{
    // The casts to unsigned char keep bytes of 0x80 and above from being sign-extended. Two bytes
    // must be left at the offset; the callers check that first.
    auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                          (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    for (;;) {
        if (failed() || done)
            return 0;
        // pos never passes the end of the data, so this difference cannot wrap; the length checks
        // below compare with what is left for the same reason.
        const std::size_t left = bytes.size() - pos;
        if (left == 0) {
            if (depth > 0)
                fail(QStringLiteral("the data ends inside an object (%1 still open)").arg(depth));
            done = true;
            return 0;
        }
        if (left < 2) {
            fail(QStringLiteral("the data ends inside an item at byte %1").arg(pos));
            return 0;
        }
        const std::size_t at = pos;
        const std::uint16_t tag = u16(pos);
        pos += 2;
        if (tag == 0) {
            // An end mark with nothing open closes the document, and bytes after it are not looked
            // at.
            if (depth == 0) {
                done = true;
                return 0;
            }
            // The stack holds one ID for each open object, so it changes together with depth.
            // After an end mark CurrentID() is therefore the parent's ID.
            ids.pop_back();
            --depth;
            if (targetDepth < 0 || targetDepth == depth)
                return 0;
            continue;
        }
        if (is_object(tag)) {
            if (bytes.size() - pos < 4) {
                fail(QStringLiteral("the data ends inside the object at byte %1").arg(at));
                return 0;
            }
            std::uint32_t id = 0;
            // The lowest byte comes first, so the loop starts from the last one: 05 01 00 00 gives
            // 0x0105, or 261.
            for (int k = 3; k >= 0; --k)
                id = (id << 8) | static_cast<unsigned char>(bytes[pos + k]);
            pos += 4;
            // The parser calls itself once for each level it enters, so this limit also bounds its
            // use of the stack.
            if (depth >= kMaxDepth) {
                fail(QStringLiteral("objects are nested more than %1 deep").arg(kMaxDepth));
                return 0;
            }
            ids.push_back(id);
            ++depth;
            if (targetDepth < 0 || depth == targetDepth + 1)
                return tag;
            continue;
        }
        if (bytes.size() - pos < 2) {
            fail(QStringLiteral("the data ends inside the property at byte %1").arg(at));
            return 0;
        }
        const int len = u16(pos);
        pos += 2;
        if (bytes.size() - pos < static_cast<std::size_t>(len)) {
            fail(QStringLiteral("the property at byte %1 is %2 bytes long, beyond the end of "
                                "the data")
                     .arg(at)
                     .arg(len));
            return 0;
        }
        // The stored value is left alone here: after a call with objectsOnly, GetData() and
        // GetLen() still describe an earlier property.
        if (objectsOnly) {
            pos += static_cast<std::size_t>(len);
            continue;
        }
        _buf.assign(bytes, pos, static_cast<std::size_t>(len));
        _len = len;
        pos += static_cast<std::size_t>(len);
        return tag;
    }
}

std::istream& CDXReader::data()
{
    _ss.str(_buf);
    // A previous reader may have run the stream to its end; the state must be cleared before
    // seekg(), which fails on a stream whose fail bit is set.
    _ss.clear();
    _ss.seekg(0);
    return _ss;
}

std::uint32_t CDXReader::value() const
{
    std::uint32_t v = 0;
    // An empty value gives 0, and of a value longer than four bytes only the first four count. The
    // bytes 80 00 give 0x0080.
    for (int k = std::min(_len, 4) - 1; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(_buf[static_cast<std::size_t>(k)]);
    return v;
}

// Does not check the length: the caller must know that offset + 4 bytes are there, as DoNode()
// does by asking for 8. The number is put together unsigned and then converted, so FF FF FF FF
// becomes -1.
std::int32_t CDXReader::int32_at(int offset) const
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(_buf[static_cast<std::size_t>(offset + k)]);
    return static_cast<std::int32_t>(v);
}

// ------------------------------------------------------------ parser

ChemdrawCDX::ChemdrawCDX(std::istream& is, Atom* a, int* status) : atom(a)
{
    CDXReader cdxr(is);
    bool ok = !cdxr.failed();
    while (ok) {
        // Each tag seen here is an object at the outermost level, because object() reads on to the
        // matching end mark before it returns.
        const std::uint16_t tag = cdxr.ReadNext(true, -2);
        if (tag == 0)
            break;
        ok = object(cdxr, tag, 0);
    }
    // A fault of the reader takes precedence over one the parser noted. An empty document is
    // reported only when nothing else went wrong.
    if (cdxr.failed())
        fault = cdxr.error();
    else if (fault.isEmpty() && cdatoms.empty())
        fault = QStringLiteral("the document holds no structure");
    if (status)
        *status = fault.isEmpty() ? 0 : 1;
}

// Expects the object's start to have just been read. Each handler must use up everything to the
// object's end mark, or the levels of the callers no longer match the data.
bool ChemdrawCDX::object(CDXReader& cdxr, std::uint16_t tag, int group)
{
    switch (tag) {
    case kGroup: return TopLevelParser(cdxr, static_cast<int>(cdxr.CurrentID()));
    case kFragment: return DoFragment(cdxr);
    case kGraphic: return DoGraphic(cdxr);
    default: return TopLevelParser(cdxr, group);  // entered: its objects are handled as they come
    }
}

bool ChemdrawCDX::TopLevelParser(CDXReader& cdxr, int ContainingGroup)
{
    for (;;) {
        // Children consume their own end marks, so a 0 here is the end of the object this call was
        // made for, or a fault.
        const std::uint16_t tag = cdxr.ReadNext(true, -2);
        if (tag == 0)
            return !cdxr.failed();
        if (!object(cdxr, tag, ContainingGroup))
            return false;
    }
}

bool ChemdrawCDX::skip(CDXReader& cdxr)
{
    // Taken with the object already entered. End marks of nested objects also come back as 0, so
    // the depth decides and not the tag: from depth 3 a child goes to 4 and back to 3, and only
    // the object's own end gives 2.
    const int depth = cdxr.GetDepth();
    for (;;) {
        cdxr.ReadNext(true, -2);
        if (cdxr.failed() || cdxr.ended())
            return false;
        if (cdxr.GetDepth() < depth)
            return true;
    }
}

// Also serves values of variable length: the caller tests the range itself and calls this only on
// a bad length, when the comparison must fail and the message is set.
bool ChemdrawCDX::property_size(CDXReader& cdxr, const char* what, int want)
{
    if (cdxr.GetLen() == want)
        return true;
    fault = QStringLiteral("the %1 of object %2 takes %3 bytes, not %4")
                .arg(QLatin1String(what))
                .arg(cdxr.CurrentID())
                .arg(cdxr.GetLen())
                .arg(want);
    return false;
}

bool ChemdrawCDX::DoFragment(CDXReader& cdxr)
{
    // Node IDs are looked up together with this number, so two fragments may use the same ID
    // without their bonds being mixed up.
    const int fragment = ++fragments;
    const size_t firstBond = cdbonds.size();
    for (;;) {
        const std::uint16_t tag = cdxr.ReadNext(false, -2);
        if (tag == 0) {
            if (cdxr.failed() || cdxr.ended())
                return false;
            break;
        }
        if (!is_object(tag))
            continue;
        bool ok = true;
        if (tag == kNode)
            ok = DoNode(cdxr, fragment);
        else if (tag == kBond)
            ok = DoBond(cdxr, fragment);
        else
            ok = skip(cdxr);
        if (!ok)
            return false;
    }
    // Every bond joins two nodes of its own fragment.
    for (size_t b = firstBond; b < cdbonds.size(); ++b) {
        // Checked only when the fragment is complete, since a bond may come before the nodes it
        // names.
        for (std::uint32_t end : {cdbonds[b].start, cdbonds[b].end}) {
            bool found = false;
            for (const CDATOM& n : cdatoms)
                found = found || (n.fragment == fragment && n.id == end);
            if (!found) {
                fault = QStringLiteral("a bond names node %1, which is not in its fragment")
                            .arg(end);
                return false;
            }
        }
    }
    return true;
}

bool ChemdrawCDX::DoNode(CDXReader& cdxr, int fragment)
{
    CDATOM n;
    n.id = cdxr.CurrentID();
    n.fragment = fragment;
    for (;;) {
        const std::uint16_t tag = cdxr.ReadNext(false, -2);
        if (tag == 0) {
            if (cdxr.failed() || cdxr.ended())
                return false;
            break;
        }
        if (tag == kPosition) {
            if (!property_size(cdxr, "position", 8))
                return false;
            // The value holds y first and then x. Neither is turned round, so y still grows down
            // the page: a raw 2800000 becomes 2.0 A.
            n.y = cdxr.int32_at(0) / kUnitsPerAngstrom;
            n.x = cdxr.int32_at(4) / kUnitsPerAngstrom;
        } else if (tag == kElement) {
            if (!property_size(cdxr, "element", 2))
                return false;
            n.atomnum = static_cast<int>(cdxr.value());
            // atomnum starts as 6, so a node with neither element nor label ends up as carbon. The
            // flag lets make() tell a given element from that default.
            n.hasElement = true;
        } else if (tag == kNodeType) {
            if (cdxr.GetLen() < 1 || cdxr.GetLen() > 2)
                return property_size(cdxr, "node type", 2);
            n.nodeType = static_cast<int>(cdxr.value());
        } else if (tag == kText) {
            const std::string text = DoText(cdxr);
            if (cdxr.failed())
                return false;
            // The first text that is not empty stays the label.
            if (n.label.empty())
                n.label = text;
        } else if (is_object(tag)) {
            // This passes over a fragment nested in a node as well, so the atoms drawn inside an
            // abbreviation do not reach cdatoms.
            if (!skip(cdxr))
                return false;
        }
    }
    cdatoms.push_back(n);
    return true;
}

bool ChemdrawCDX::DoBond(CDXReader& cdxr, int fragment)
{
    CDBOND b;
    b.fragment = fragment;
    // Kept now for the message below: once the end mark is read, CurrentID() gives the fragment's
    // ID.
    const std::uint32_t id = cdxr.CurrentID();
    // An end left out would read as ID 0, the default, so flags record whether each was given.
    bool haveStart = false, haveEnd = false;
    for (;;) {
        const std::uint16_t tag = cdxr.ReadNext(false, -2);
        if (tag == 0) {
            if (cdxr.failed() || cdxr.ended())
                return false;
            break;
        }
        if (tag == kOrder) {
            if (cdxr.GetLen() < 1 || cdxr.GetLen() > 4)
                return property_size(cdxr, "bond order", 2);
            // Still the file's code, not a number of bonds; make() translates it.
            b.order = static_cast<int>(cdxr.value());
        } else if (tag == kDisplay) {
            if (!property_size(cdxr, "bond display", 2))
                return false;
            b.stereo = static_cast<int>(cdxr.value());
        } else if (tag == kBegin || tag == kEnd) {
            if (!property_size(cdxr, "bond end", 4))
                return false;
            (tag == kBegin ? b.start : b.end) = cdxr.value();
            (tag == kBegin ? haveStart : haveEnd) = true;
        } else if (is_object(tag)) {
            if (!skip(cdxr))
                return false;
        }
    }
    if (!haveStart || !haveEnd) {
        fault = QStringLiteral("bond %1 does not name both its atoms").arg(id);
        return false;
    }
    cdbonds.push_back(b);
    return true;
}

// Reads to the end of the text object. Objects within it are walked through, not skipped, so a
// text string inside one can serve too. After a fault the result is empty, as it is for a text
// without characters, so the caller must ask failed().
std::string ChemdrawCDX::DoText(CDXReader& cdxr)
{
    const int depth = cdxr.GetDepth();
    std::string text;
    for (;;) {
        const std::uint16_t tag = cdxr.ReadNext(false, -2);
        if (cdxr.failed() || cdxr.ended())
            return std::string();
        if (tag == 0 && cdxr.GetDepth() < depth)
            return text;
        if (tag == kTextString && text.empty()) {
            // A count of style runs of 10 bytes each, then the characters.
            const std::string& b = cdxr.GetData();
            if (b.size() >= 2) {
                const std::size_t runs = static_cast<unsigned char>(b[0]) |
                                         (static_cast<unsigned char>(b[1]) << 8);
                // With one style run the characters start at 2 + 10 = 12. A count that points
                // beyond the value leaves the text empty and is no fault.
                const std::size_t start = 2 + 10 * runs;
                if (start <= b.size())
                    text = textfile::trim(b.substr(start));
            }
        }
    }
}

bool ChemdrawCDX::DoGraphic(CDXReader& cdxr)
{
    for (;;) {
        const std::uint16_t tag = cdxr.ReadNext(false, -2);
        // The end of the data also comes back as 0, so it passes for the graphic's end mark only
        // if the reader has neither failed nor ended.
        if (tag == 0)
            return !(cdxr.failed() || cdxr.ended());
        if (tag == kArrow) {
            if (cdxr.GetLen() < 1 || cdxr.GetLen() > 2)
                return property_size(cdxr, "arrow type", 2);
            if (cdxr.value() == 8)
                equilibrium = true;
        } else if (is_object(tag)) {
            if (!skip(cdxr))
                return false;
        }
    }
}

// Works in two passes, atoms and then bonds, because bonds need the store index of both ends. It
// changes the nodes as it goes and appends to the store, so it is meant to run once, after a
// constructor that reported status 0.
int ChemdrawCDX::make(std::vector<QString>& problems)
{
    // Store index of each node made, by fragment and ID.
    std::map<std::pair<int, std::uint32_t>, int> index;
    int made = 0;
    for (CDATOM& n : cdatoms) {
        // A node of an element type with a label but no element number is
        // the element the label names. Element lists, abbreviations, generic
        // labels (R, X, Ar) and R-groups stand for no one atom.
        const bool elementNode = n.nodeType == 0 || n.nodeType == 1;
        // An element number in the file wins over the label. Without one, "NH2" gives 7, while
        // "Ph" sets the type to -1 so that the next test leaves the node out.
        if (elementNode && !n.hasElement && !n.label.empty()) {
            const int z = label_element(n.label, n.nodeType == 1);
            if (z > 0)
                n.atomnum = z;
            else
                n.nodeType = -1;
        }
        if (!elementNode || n.nodeType < 0) {
            problems.push_back(QStringLiteral("node %1 is %2, which names no element; it and its "
                                              "bonds are left out")
                                   .arg(n.id)
                                   .arg(n.label.empty() ? QStringLiteral("a label, abbreviation "
                                                                         "or R-group")
                                                        : QStringLiteral("the label \"%1\"")
                                                              .arg(QString::fromStdString(n.label))));
            continue;
        }
        if (n.atomnum < 1 || n.atomnum > 103) {
            problems.push_back(QStringLiteral("node %1 has the element number %2, which is no "
                                              "element; it and its bonds are left out")
                                   .arg(n.id)
                                   .arg(n.atomnum));
            continue;
        }
        n.name = get_element_name(n.atomnum);
        // The count before the call is the index the new atom will get: with 10 atoms in the store
        // the first node becomes atom 10. The same count coming back means that no atom was added.
        const int before = atom->get_natom();
        if (atom->make_atom(n.name, n.x, n.y, 0.0) == before) {
            problems.push_back(QStringLiteral("node %1: the element %2 cannot be made")
                                   .arg(n.id)
                                   .arg(QString::fromStdString(n.name)));
            continue;
        }
        index[{n.fragment, n.id}] = before;
        ++made;
    }
    std::vector<kekule::AromaticBond> aromatic;
    for (const CDBOND& b : cdbonds) {
        const auto s = index.find({b.fragment, b.start});
        const auto e = index.find({b.fragment, b.end});
        // Bonds of nodes left out above drop out here without a message of their own, as does a
        // bond from a node to itself.
        if (s == index.end() || e == index.end() || s->second == e->second)
            continue;
        int order = 1;
        // Code 4 is a triple bond. An aromatic bond is made single for now and noted for
        // kekule::assign(); codes not listed stay single.
        switch (b.order) {
        case 2: order = 2; break;
        case 4: order = 3; break;
        case 0x0080: aromatic.push_back({s->second, e->second}); break;
        default: break;
        }
        atom->make_bond(s->second, e->second, order);
        // Wedges and hashes: the second atom leaves the plane, toward the
        // side that gives the drawn centre its configuration with y growing
        // down the page.
        const int second = e->second;
        // The shift is added to the present height, so two such bonds ending at one atom lift it
        // by 0.6 A, and one of each kind cancel out.
        if (b.stereo == 3 || b.stereo == 7)
            atom->set_z(second, atom->get_z(second) + 0.3);
        else if (b.stereo == 4 || b.stereo == 6)
            atom->set_z(second, atom->get_z(second) - 0.3);
    }
    // Runs after the loop, when all the bonds are in the store.
    if (!aromatic.empty())
        kekule::assign(*atom, aromatic, {});
    return made;
}

// ------------------------------------------------------------ the hub's reader

bool Finfo::read_chemdrawcdx_body(const std::string& path, int)
{
    QFile file(textfile::qpath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        textfile::read_error(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::istringstream in(bytes.toStdString());
    int status = 0;
    ChemdrawCDX cdx(in, atom, &status);
    records::Problems problems;
    // The constructor has read and checked the whole document by now and only make() adds atoms,
    // so a bad file leaves the store as it was.
    if (status != 0)
        return problems.fail(path, QStringLiteral("This is no ChemDraw document that can be "
                                                  "read: %1.")
                                       .arg(cdx.error()));
    std::vector<QString> dropped;
    const int made = cdx.make(dropped);
    for (const QString& d : dropped)
        problems.add(d);
    if (made > 0)
        atom->centerMolecule();
    // Nodes left out are reported even when other atoms were made; the reading then still counts
    // as a success.
    problems.report(path);
    return made > 0;
}

bool Finfo::read_chemdrawcdxml_body(const std::string& path, int)
{
    textfile::read_error(path, QStringLiteral("ChemDraw XML files are not read; save the drawing "
                                              "as a ChemDraw binary file (*.cdx)."));
    return false;
}
