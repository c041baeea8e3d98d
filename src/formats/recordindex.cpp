// Where the structures of a multi-structure file start: noted as far as the
// structures asked for reach (and anew when the file changes on disk), so
// that a reader goes straight to the structure asked for instead of reading
// every one before it, and a file of a million structures opens as fast as
// a file of one.
#include "formats/files.h"

#include "formats/records.h"
#include "formats/structurenames.h"
#include "formats/textfile.h"

#include <algorithm>
#include <limits>

void Finfo::note_record_starts(const std::string& path, int type, int upto)
{
    RecordIndex& ix = record_index;
    if (ix.complete || (!ix.starts.empty() && ix.starts.back().record >= upto))
        return;
    // A PDB file's loose lines may stand anywhere: it is scanned whole once.
    if (type == ftype::PDB) {
        ix.starts.clear();
        ix.loose.clear();
        upto = std::numeric_limits<int>::max();
    }
    if (ix.starts.empty())
        ix.starts.push_back(records::Start{});
    auto in = textfile::open_at(path, ix.starts.back().offset, false, nullptr);
    if (!in) {
        ix.complete = true;
        return;
    }
    ix.complete = records::more_record_starts(type, *in, upto, ix.starts, &ix.loose);
}

std::unique_ptr<std::istream> Finfo::open_record(const std::string& path, int type, int n,
                                                 records::Start& at)
{
    at = records::Start{};
    FileStamp now;
    if (n >= 2 && !is_runtime_file(path) && records::stamp_of(path, now)) {
        const bool same = record_index.path == path && record_index.type == type;
        if (!same || !(record_index.stamp == now)) {
            // A file counted before and changed since: its count is taken
            // again when it is next asked for.
            if (same && type == read_type && path == textfile::spath(full_read_name))
                count_known = false;
            record_index = RecordIndex{};
            record_index.path = path;
            record_index.type = type;
            record_index.stamp = now;
        }
        note_record_starts(path, type, n);
        const auto& starts = record_index.starts;
        // The last start noted not after n.
        const auto after = std::upper_bound(
            starts.begin(), starts.end(), n,
            [](int k, const records::Start& s) { return k < s.record; });
        if (after != starts.begin() && std::prev(after)->record >= 2) {
            const records::Start best = *std::prev(after);
            auto in = textfile::open_at(path, best.offset, false, nullptr);
            FileStamp later;
            if (in && records::stamp_of(path, later) && later == record_index.stamp) {
                at = best;
                return in;
            }
        }
    }
    return open_input(path);
}

void Finfo::take_record_starts(const StructureNames& names)
{
    const std::string& path = names.path();
    const std::vector<records::Start>& starts = names.record_starts();
    if (starts.size() < 2 || is_runtime_file(path))
        return;
    FileStamp now;
    if (!records::stamp_of(path, now) || !(now == names.stamp()))
        return;
    RecordIndex& ix = record_index;
    const bool same = ix.path == path && ix.type == names.file_type() && ix.stamp == now;
    if (same && (ix.complete || (!ix.starts.empty() &&
                                 ix.starts.back().record >= starts.back().record)))
        return;
    // The counted structures are those of the file as it is now.
    if (!same && ix.path == path && ix.type == names.file_type() && names.file_type() == read_type &&
        path == textfile::spath(full_read_name))
        count_known = false;
    ix = RecordIndex{};
    ix.path = path;
    ix.type = names.file_type();
    ix.stamp = now;
    ix.starts = starts;
    ix.complete = names.record_starts_complete();
}
