// Where the structures of a multi-structure file start: noted once per file
// (and again when the file changes on disk), so that a reader goes straight
// to the structure asked for instead of reading every one before it.
#include "formats/files.h"

#include "formats/records.h"
#include "formats/textfile.h"

#include <sys/stat.h>

bool Finfo::stamp_of(const std::string& path, FileStamp& stamp)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    stamp.size = static_cast<long long>(st.st_size);
    stamp.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.ctime = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    stamp.inode = static_cast<long long>(st.st_ino);
    return true;
}

void Finfo::note_record_starts(const std::string& path, int type, std::istream* in,
                               const FileStamp& stamp)
{
    record_index = RecordIndex{};
    if (!in)
        return;
    record_index.starts = records::record_starts(type, *in, &record_index.loose);
    record_index.path = path;
    record_index.type = type;
    record_index.stamp = stamp;
}

std::unique_ptr<std::istream> Finfo::open_record(const std::string& path, int type, int n,
                                                 records::Start& at)
{
    at = records::Start{};
    FileStamp now;
    if (n >= 2 && !is_runtime_file(path) && stamp_of(path, now)) {
        const bool same = record_index.path == path && record_index.type == type;
        if (!same || !(record_index.stamp == now)) {
            // A file counted before and changed since: the count shown for it
            // is renewed together with the starts.
            if (same && type == read_type && path == textfile::spath(full_read_name)) {
                check_numstr();
            } else {
                auto whole = textfile::open(path, false, nullptr);
                note_record_starts(path, type, whole.get(), now);
            }
        }
        const records::Start* best = nullptr;
        for (const records::Start& s : record_index.starts) {
            if (s.record > n)
                break;
            best = &s;
        }
        if (best && best->record >= 2 && record_index.path == path) {
            auto in = textfile::open_at(path, best->offset, false, nullptr);
            FileStamp after;
            if (in && stamp_of(path, after) && after == record_index.stamp) {
                at = *best;
                return in;
            }
        }
    }
    return open_input(path);
}
