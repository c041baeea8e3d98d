// The names of the structures of a multi-structure file, a line at a time.
#include "formats/structurenames.h"

#include "crystal/cifsyntax.h"

#include "formats/files.h"
#include "formats/records.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/progress.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>

namespace tf = textfile;

namespace {

// Skips leading blanks and the first word, then leaves the rest to first_word: "ITEM: TIMESTEP"
// gives "TIMESTEP". On a line of one word b ends at line.size(), which substr still accepts,
// giving an empty rest.
std::string second_word(const std::string& line)
{
    size_t b = 0;
    while (b < line.size() && std::isspace(static_cast<unsigned char>(line[b])))
        ++b;
    while (b < line.size() && !std::isspace(static_cast<unsigned char>(line[b])))
        ++b;
    return tf::first_word(line.substr(b));
}

bool contains(const std::string& line, const char* s) { return line.find(s) != std::string::npos; }

bool words(const std::string& line, const char* a, const char* b)
{
    return tf::first_word(line) == a && second_word(line) == b;
}

std::string generated(int k) { return "Struct_" + std::to_string(k); }

// The formats read whole at the first request: their rules look at a file
// as a whole (blocks, a second pass).
bool read_whole_type(int type)
{
    return type == ftype::PDB || type == ftype::TINKER || type == ftype::CIF ||
           type == ftype::GAUSS_OUTPUT;
}

}  // namespace

// Nothing is opened here; the first fetch() does that. atom may be null and is consulted only for
// SDF titles, so a non-null one must stay valid while fetch() is in use.
StructureNames::StructureNames(std::string path, int type, const Atom* atom, bool named)
    : file(std::move(path)), type(type), atom(atom), named(named)
{
}

// Defined here, where records.h makes StartScan a complete type, as deleting it through its
// unique_ptr requires.
StructureNames::~StructureNames() = default;

// Until the reading is done only stored names count, since counted can run ahead of them: a MOL2
// heading raises it one line before the name comes. Afterwards the larger value also covers lists
// that were counted without names.
int StructureNames::rows() const
{
    const int n = static_cast<int>(found.size());
    return done ? std::max(n, counted) : n;
}

// Rows that were counted but have no stored name, as in a LAMMPS dump, get their name from the row
// number.
QString StructureNames::item(int row) const
{
    if (row >= 0 && row < static_cast<int>(found.size()))
        return QString::fromStdString(found[static_cast<size_t>(row)]);
    return QStringLiteral("Struct_%1").arg(row);
}

// Reads on from where the last call stopped until upto names are stored. Without names there is
// nothing to measure against upto, so the first call runs to the end of the file unless it is
// stopped.
int StructureNames::fetch(int upto, Progress* progress)
{
    if (done)
        return rows();
    // Set before the attempt, so a file that fails to open is not tried again: the list is then
    // done with no rows.
    if (!opened) {
        opened = true;
        records::stamp_of(file, fileStamp);
        in = tf::open(file, false, nullptr);
        if (in && !read_whole_type(type)) {
            // Lets the record starts be collected in the same pass over the lines as the names. A
            // type without a start rule drops the scan, and the loop below then skips it.
            scan = std::make_unique<records::StartScan>(type, starts,
                                                        std::numeric_limits<int>::max(), nullptr);
            if (!scan->has_rule())
                scan.reset();
        }
    }
    if (!in) {
        done = true;
        return rows();
    }
    // These types ignore upto and progress: one call lists everything.
    if (read_whole_type(type)) {
        read_whole(*in);
        in.reset();
        done = true;
        return rows();
    }
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    std::string line;
    unsigned long lines = 0;
    while (!named || static_cast<int>(found.size()) < upto) {
        if (!Finfo::my_getline(*in, line)) {
            if (scan)
                scan->finish();
            finish();
            break;
        }
        if (scan && !scan->ended()) {
            // The position after the line just read is where the next one begins, so each line
            // reaches the scan with both its bounds.
            const long long next = static_cast<long long>(in->tellg());
            scan->take(line, offset, next);
            offset = next;
        }
        take(line);
        // A rule that ends the list early does not go through finish(); for XYZ this happens only
        // between structures, when none is half read.
        if (stopped) {
            done = true;
            break;
        }
        // A long search lets the progress window be seen and heard now and then.
        if (progress && (++lines & 4095) == 0 &&
            clock::now() - last > std::chrono::milliseconds(100)) {
            progress->text(QStringLiteral("%1 structures found").arg(counted));
            progress->yield();
            if (progress->stop_requested())
                break;
            last = clock::now();
        }
    }
    if (done)
        in.reset();
    return rows();
}

// Settles what is still pending when the lines run out, then marks the list as done.
void StructureNames::finish()
{
    switch (type) {
    case ftype::SDF:
        // A last record without "$$$$" counts too, unless it is blank.
        finishing = true;
        // The empty line is only a carrier: finishing sends it into the record-end branch of
        // take(), where content decides whether it counts.
        take(std::string());
        break;
    case ftype::XYZ:
        if (xyzState == 1) {  // a count line with no title line after it
            ++counted;
            if (named)
                found.push_back(generated(generatedNames++));
        }
        break;
    case ftype::MOL2:
        // The file ended right after a heading, which is already counted; the generated name keeps
        // found level with counted.
        if (mol2Name && named)
            found.push_back(generated(counted - 1));
        break;
    case ftype::MOPAC_AUX:
        auxJobs.finish(auxLines);
        counted = static_cast<int>(auxJobs.structures().size());
        if (named) {
            // Jobs without a title of their own take their job's in the input.
            const std::vector<std::string> titles = aux_input_titles(file);
            // Titles are paired by position, so they are used only when both lists have the same
            // length.
            const bool matched = titles.size() == auxJobs.structures().size();
            for (size_t k = 0; k < auxJobs.structures().size(); ++k) {
                std::string t = auxJobs.structures()[k].title;
                // Strips one pair of quotes; the size test keeps a lone quote from passing as both
                // the opening and the closing one.
                if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
                    t = t.substr(1, t.size() - 2);
                found.push_back(t.empty() && matched && !titles[k].empty() ? titles[k] : t);
            }
        }
        break;
    default:
        break;
    }
    done = true;
}

// Applies the type's rule to one line. What must be remembered between lines lives in members, so
// the lines must come in file order, each once.
void StructureNames::take(const std::string& line)
{
    switch (type) {
    case ftype::ZNT:
        if (tf::first_word(line) != "{ZNT")
            return;
        ++counted;
        if (named) {
            // The name is the rest of the line less one separator: "{ZNT water" gives "water",
            // while further blanks are kept.
            std::string t = line.substr(line.find("{ZNT") + 4);
            if (!t.empty() && (t[0] == ' ' || t[0] == '\t'))
                t.erase(0, 1);
            found.push_back(t);
        }
        return;
    case ftype::SDF:
        // Records end at "$$$$", and the reader takes the n-th record after
        // n - 1 of them: a record of blank lines only between two "$$$$"
        // lines keeps its row (its reading tells that it is empty). Blank
        // lines after the last "$$$$" are no record.
        if (tf::first_word(line) == "$$$$" || finishing) {
            if (content || !finishing) {
                ++counted;
                if (named) {
                    // The name is the first of these that is not empty: the <NAME> value, the
                    // record's first line, the title from atom, the row number. An empty second
                    // record skips atom and becomes "Struct_1".
                    std::string n = haveName ? tf::trim(name) : std::string();
                    if (n.empty())
                        n = tf::trim(title);
                    if (n.empty() && content && atom)
                        n = atom->get_struct_title();
                    if (n.empty())
                        n = generated(counted - 1);
                    found.push_back(n);
                }
            }
            // expectName is cleared too, so a <NAME> tag at the very end of a record cannot claim
            // the first line of the next.
            content = haveName = expectName = false;
            firstLine = true;
            title.clear();
            name.clear();
            return;
        }
        if (firstLine) {
            title = line;
            firstLine = false;
        }
        if (!tf::blank(line))
            content = true;
        // Tested before the tag, so the line right after <NAME> is the value whatever it holds. A
        // later tag in the same record replaces it.
        if (expectName) {
            name = line;
            haveName = true;
            expectName = false;
        } else if (named && contains(line, "<NAME>")) {
            expectName = true;
        }
        return;
    case ftype::XYZ:
        // Blank lines between structures are passed over; a structure is a
        // line beginning with a positive atom count, a title line and that
        // many atom lines; any other line ends the list.
        if (xyzState == 0) {
            if (tf::blank(line))
                return;
            int n = 0;
            if (!records::leading_count(line, n)) {
                stopped = true;
                return;
            }
            xyzLeft = n;
            xyzState = 1;
        } else if (xyzState == 1) {
            ++counted;
            if (named) {
                const std::string t = tf::trim(line);
                // A title of one character or none is replaced. The number counts generated names,
                // not rows: "water" followed by two blank titles gives "water", "Struct_0",
                // "Struct_1".
                found.push_back(t.size() > 1 ? t : generated(generatedNames++));
            }
            xyzState = xyzLeft > 0 ? 2 : 0;
        } else if (--xyzLeft <= 0) {
            xyzState = 0;
        }
        return;
    case ftype::MOL2:
        // The line after a heading is the name even when blank; counted was raised at the heading,
        // so counted - 1 is this row.
        if (mol2Name) {
            mol2Name = false;
            if (named) {
                const std::string n = tf::trim(line);
                found.push_back(n.empty() ? generated(counted - 1) : n);
            }
            return;
        }
        if (contains(line, "@<TRIPOS>MOLECULE")) {
            ++counted;
            mol2Name = true;
        }
        return;
    case ftype::SMILES: {
        // Every line is a structure; its name follows the first blank, and a
        // line without one is named in its own row.
        ++counted;
        if (named) {
            // "CCO ethanol" is named "ethanol"; a bare "CCO" on the third line becomes "Struct_2".
            const size_t p = line.find_first_of(" \t");
            std::string n = p == std::string::npos ? std::string() : line.substr(p + 1);
            found.push_back(n.empty() ? generated(counted - 1) : n);
        }
        return;
    }
    case ftype::MOPAC_AUX:
        // Names and count are taken over only in finish(), so a request for any number of names
        // reads the file to its end.
        auxJobs.take(line, auxLines++);
        return;
    case ftype::TURBOMOLE:
        if (contains(line, "cycle")) {
            ++counted;
            // Incremented before use, so the numbers start at 1 here.
            if (named)
                found.push_back(generated(++generatedNames));
        }
        return;
    case ftype::LAMMPS_DUMP:
        // Only counted: found stays empty, and item() supplies the names.
        if (second_word(line) == "TIMESTEP")
            ++counted;
        return;
    case ftype::MOPAC_OUTPUT:
        if (records::mopac_geometry_heading(line)) {
            ++counted;
            if (named)
                found.push_back(generated(generatedNames++));
        }
        return;
    case ftype::ADF_OUTPUT:
        if (words(line, "Coordinates", "(Cartesian)")) {
            ++counted;
            if (named)
                found.push_back(generated(generatedNames++));
        }
        return;
    default:
        // No rule: no structures are listed.
        stopped = true;
        return;
    }
}

void StructureNames::read_whole(std::istream& input)
{
    std::string line;
    switch (type) {
    case ftype::PDB: {
        const auto blocks = records::pdb_blocks(input);
        counted = static_cast<int>(blocks.size());
        if (named)
            for (const auto& b : blocks)
                found.push_back(b.name);
        break;
    }
    case ftype::TINKER: {
        const auto blocks = records::tinker_blocks(input);
        counted = static_cast<int>(blocks.size());
        int k = 0;
        // k moves on only for blocks without a title, so its numbers can differ from the rows.
        if (named)
            for (const auto& b : blocks)
                found.push_back(b.title.empty() ? generated(k++) : b.title);
        break;
    }
    case ftype::CIF: {
        const std::vector<std::string> lines = cif::read_lines(input);
        for (int h : cif::header_lines(lines)) {
            ++counted;
            if (named)
                found.push_back(lines[static_cast<size_t>(h)]);
        }
        break;
    }
    case ftype::GAUSS_OUTPUT: {
        // Standard orientations, or the input orientations when there are none.
        const std::streampos start = input.tellg();
        int k = 0;
        for (const char* kind : {"Standard", "Input"}) {
            // The first pass ran into the end of the file; the stream state must be cleared before
            // seeking back can work.
            input.clear();
            input.seekg(start);
            while (Finfo::my_getline(input, line))
                if (words(line, kind, "orientation:")) {
                    ++counted;
                    if (named)
                        found.push_back(generated(k++));
                }
            // The second heading is tried only when the first gave nothing, so the two kinds are
            // never mixed and k is still 0.
            if (counted > 0)
                break;
        }
        break;
    }
    default:
        break;
    }
}
