// Counting, naming and choosing the structures of multi-structure files.
// For the formats read here, counting, naming and reading follow one rule
// per format, so the n-th name is the n-th structure the reader reads.
#include "formats/files.h"

#include "crystal/cifsyntax.h"

#include "formats/records.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/prompt.h"

#include <QFileInfo>

#include <algorithm>
#include <iostream>

namespace tf = textfile;

namespace {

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

// The names of the structures of a file of the given type (one per
// structure for the formats of this subsystem).
std::vector<std::string> structure_names(Finfo& hub, int type, std::istream& in,
                                         const Atom* atom, bool countOnly, int& count)
{
    std::vector<std::string> names;
    std::string line;
    count = 0;
    switch (type) {
    case ftype::ZNT:
        while (Finfo::my_getline(in, line)) {
            if (tf::first_word(line) != "{ZNT")
                continue;
            ++count;
            if (!countOnly) {
                std::string t = line.substr(line.find("{ZNT") + 4);
                if (!t.empty() && (t[0] == ' ' || t[0] == '\t'))
                    t.erase(0, 1);
                names.push_back(t);
            }
        }
        break;
    case ftype::SDF: {
        // Records end at "$$$$"; a last record without one counts too.
        std::string title, name;
        bool content = false, haveName = false, first = true, expectName = false;
        auto close = [&]() {
            if (!content)
                return;
            ++count;
            if (!countOnly) {
                std::string n = haveName ? tf::trim(name) : std::string();
                if (n.empty())
                    n = tf::trim(title);
                if (n.empty())
                    n = atom ? atom->get_struct_title() : std::string();
                if (n.empty())
                    n = generated(count - 1);
                names.push_back(n);
            }
        };
        while (Finfo::my_getline(in, line)) {
            if (tf::first_word(line) == "$$$$") {
                close();
                content = false;
                haveName = false;
                expectName = false;
                first = true;
                continue;
            }
            if (first) {
                title = line;
                first = false;
            }
            if (!tf::blank(line))
                content = true;
            if (expectName) {
                name = line;
                haveName = true;
                expectName = false;
            } else if (!countOnly && contains(line, "<NAME>")) {
                expectName = true;
            }
        }
        close();
        break;
    }
    case ftype::XYZ: {
        const auto recs = records::xyz_records(in);
        count = static_cast<int>(recs.size());
        int k = 0;
        if (!countOnly)
            for (const auto& r : recs) {
                const std::string t = tf::trim(r.title);
                names.push_back(t.size() > 1 ? t : generated(k++));
            }
        break;
    }
    case ftype::PDB: {
        const auto blocks = records::pdb_blocks(in);
        count = static_cast<int>(blocks.size());
        if (!countOnly)
            for (const auto& b : blocks)
                names.push_back(b.name);
        break;
    }
    case ftype::MOL2:
        while (Finfo::my_getline(in, line)) {
            if (!contains(line, "@<TRIPOS>MOLECULE"))
                continue;
            ++count;
            if (!countOnly) {
                std::string n;
                if (Finfo::my_getline(in, n))
                    n = tf::trim(n);
                names.push_back(n.empty() ? generated(count - 1) : n);
            }
        }
        break;
    case ftype::SMILES:
        while (Finfo::my_getline(in, line)) {
            ++count;
            const size_t p = line.find_first_of(" \t");
            if (!countOnly && p != std::string::npos)
                names.push_back(line.substr(p + 1));
        }
        break;
    case ftype::MOPAC_AUX: {
        while (Finfo::my_getline(in, line)) {
            if (contains(line, "Input data"))
                ++count;
            if (countOnly || !contains(line, "TITLE"))
                continue;
            const size_t eq = line.find('=');
            std::string t = eq == std::string::npos ? std::string() : line.substr(eq + 1);
            if (t.size() <= 2 && Finfo::my_getline(in, line)) {
                const size_t e2 = line.find('=');
                t = e2 == std::string::npos ? std::string() : line.substr(e2 + 1);
            }
            names.push_back(t);
        }
        break;
    }
    case ftype::GAUSS_OUTPUT: {
        const std::streampos start = in.tellg();
        int k = 0;
        while (Finfo::my_getline(in, line))
            if (words(line, "Standard", "orientation:")) {
                ++count;
                if (!countOnly)
                    names.push_back(generated(k++));
            }
        if (count == 0) {
            in.clear();
            in.seekg(start);
            while (Finfo::my_getline(in, line))
                if (words(line, "Input", "orientation:")) {
                    ++count;
                    if (!countOnly)
                        names.push_back(generated(k++));
                }
        }
        break;
    }
    case ftype::TURBOMOLE: {
        int k = 1;
        while (Finfo::my_getline(in, line))
            if (contains(line, "cycle")) {
                ++count;
                if (!countOnly)
                    names.push_back(generated(k++));
            }
        break;
    }
    case ftype::TINKER: {
        const auto blocks = records::tinker_blocks(in);
        count = static_cast<int>(blocks.size());
        int k = 0;
        if (!countOnly)
            for (const auto& b : blocks)
                names.push_back(b.title.empty() ? generated(k++) : b.title);
        break;
    }
    case ftype::LAMMPS_DUMP:
        while (Finfo::my_getline(in, line))
            if (second_word(line) == "TIMESTEP")
                ++count;
        break;
    case ftype::MOPAC_OUTPUT: {
        int k = 0;
        while (Finfo::my_getline(in, line))
            if (contains(line, "CARTESIAN COORDINATES")) {
                ++count;
                if (!countOnly)
                    names.push_back(generated(k++));
            }
        break;
    }
    case ftype::CIF: {
        const std::vector<std::string> lines = cif::read_lines(in);
        for (int h : cif::header_lines(lines)) {
            ++count;
            if (!countOnly)
                names.push_back(lines[h]);
        }
        break;
    }
    case ftype::ADF_OUTPUT: {
        int k = 0;
        while (Finfo::my_getline(in, line))
            if (words(line, "Coordinates", "(Cartesian)")) {
                ++count;
                if (!countOnly)
                    names.push_back(generated(k++));
            }
        break;
    }
    default:
        break;
    }
    (void)hub;
    return names;
}

}  // namespace

void Finfo::check_numstr()
{
    number_structures = 0;
    count_known = false;
}

int Finfo::get_numstr()
{
    if (count_known)
        return number_structures;
    count_known = true;
    number_structures = 0;
    auto in = tf::open(tf::spath(full_read_name), false, nullptr);
    if (!in)
        return 0;
    int count = 0;
    structure_names(*this, read_type, *in, atom, true, count);
    number_structures = count > 0 ? count : 0;
    return number_structures;
}

void Finfo::list_strnames(QStringList& names)
{
    int count = 0;
    list_strnames(names, count);
}

void Finfo::list_strnames(QStringList& names, int& count)
{
    count = 0;
    auto in = tf::open(tf::spath(full_read_name), false, nullptr);
    if (!in) {
        std::cout << "error in list strnames " << std::endl;
        return;
    }
    for (const std::string& n : structure_names(*this, read_type, *in, atom, false, count))
        names << QString::fromStdString(n);
}

int Finfo::SelectStr()
{
    QStringList names;
    int count = 0;
    list_strnames(names, count);
    return choose_structure(names, count);
}

int Finfo::choose_structure(QStringList names, int count)
{
    // Every counted structure can be chosen, also where a format names fewer.
    for (int k = static_cast<int>(names.size()); k < count; ++k)
        names << QStringLiteral("Struct_%1").arg(k);
    selected_structure = 0;
    const int row = prompt::chooseItem(QStringLiteral("Select Structure"),
                                       QStringLiteral("Structures in %1").arg(read_name), names, 0);
    if (row < 0 || row >= static_cast<int>(names.size()))
        return -1;
    selected_structure = row + 1;
    return selected_structure;
}

int Finfo::checkFileFormat(const QString& path)
{
    int result = 15;
    auto in = tf::open(tf::spath(path), false, nullptr);
    if (!in)
        return result;
    std::string line;
    while (my_getline(*in, line)) {
        if (contains(line, "Gaussian"))
            return 15;
        if (contains(line, "GAMESS"))
            return 20;
        if (contains(line, "Amsterdam"))
            return 38;
    }
    return result;
}

bool Finfo::get_readfile_name(int mode)
{
    if (mode == 0)
        return true;
    // The names and the count come from one pass over the file (a count
    // taken first would be a second pass over a long file).
    int n = 1;
    QStringList names;
    int count = 0;
    list_strnames(names, count);
    if (std::max(count, static_cast<int>(names.size())) >= 2) {
        n = choose_structure(names, count);
        if (n <= 0)
            return false;
    }
    if (!readfile(n))
        return false;
    set_recent_file(read_name, full_read_name, read_type);
    emit updateReadFile();
    return true;
}
