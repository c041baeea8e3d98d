// Counting, naming and choosing the structures of multi-structure files.
// For the formats read here, counting, naming and reading follow one rule
// per format, so the n-th name is the n-th structure the reader reads.
#include "formats/files.h"

#include "formats/structurenames.h"
#include "formats/textfile.h"
#include "model/prompt.h"

#include <QFileInfo>

#include <limits>

namespace tf = textfile;

namespace {
bool contains(const std::string& line, const char* s) { return line.find(s) != std::string::npos; }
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
    StructureNames counter(tf::spath(full_read_name), read_type, atom, false);
    counter.fetch(std::numeric_limits<int>::max(), nullptr);
    number_structures = counter.count();
    take_record_starts(counter);
    return number_structures;
}

std::unique_ptr<StructureNames> Finfo::structure_names()
{
    return std::make_unique<StructureNames>(tf::spath(full_read_name), read_type, atom);
}

void Finfo::list_strnames(QStringList& names)
{
    int count = 0;
    list_strnames(names, count);
}

void Finfo::list_strnames(QStringList& names, int& count)
{
    const auto all = structure_names();
    all->fetch(std::numeric_limits<int>::max(), nullptr);
    count = all->count();
    for (const std::string& n : all->names())
        names << QString::fromStdString(n);
}

QStringList Finfo::structure_rows()
{
    const auto all = structure_names();
    all->fetch(std::numeric_limits<int>::max(), nullptr);
    QStringList rows;
    for (int r = 0; r < all->rows(); ++r)
        rows << all->item(r);
    return rows;
}

int Finfo::SelectStr()
{
    const auto names = structure_names();
    return choose_structure(*names);
}

int Finfo::choose_structure(StructureNames& names)
{
    selected_structure = 0;
    const int row = prompt::chooseFrom(QStringLiteral("Select Structure"),
                                       QStringLiteral("Structures in %1").arg(read_name), names, 0);
    take_record_starts(names);
    // Every counted structure can be chosen, also where a format names fewer.
    if (row < 0 || row >= names.rows())
        return -1;
    selected_structure = row + 1;
    return selected_structure;
}

int Finfo::pick_structure()
{
    // Two names, or the whole (short) file, tell whether there is a choice:
    // the names are read only as far as the picker shows them.
    const auto names = structure_names();
    names->fetch(2, nullptr);
    if (names->rows() < 2)
        return 1;
    return choose_structure(*names);
}

int Finfo::record_starts_reach(const QString& path) const
{
    if (record_index.path != tf::spath(path) || record_index.starts.empty())
        return 1;
    return record_index.starts.back().record;
}

bool Finfo::record_starts_complete(const QString& path) const
{
    return record_index.path == tf::spath(path) && record_index.complete;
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
        if (contains(line, "MOPAC"))
            return ftype::MOPAC_OUTPUT;
    }
    return result;
}

bool Finfo::get_readfile_name(int mode)
{
    if (mode == 0)
        return true;
    const int n = pick_structure();
    if (n <= 0)
        return false;
    return read_picked(n);
}

bool Finfo::read_picked(int n)
{
    if (!readfile(n))
        return false;
    set_recent_file(read_name, full_read_name, read_type);
    emit updateReadFile();
    return true;
}
