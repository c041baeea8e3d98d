#pragma once
// The names and the count of the structures of a multi-structure file, read
// from the file as far as they are asked for: the picker of a file of a
// million structures lists the first hundred names without passing over the
// rest of the file, and finds more as the user scrolls or goes further.
// Names and count follow one rule per format (the n-th name is that of the
// n-th counted structure); a name is found a line at a time, so that the
// names found a part at a time are those of one pass over the whole file.
// A few formats (PDB, Tinker XYZ, CIF, Gaussian output) are read whole at
// the first request. Once the file is read to its end, formats that name
// fewer structures than they count are padded to the count with generated
// names ("Struct_k", k from the number of names).

#include "formats/auxjobs.h"
#include "formats/records.h"
#include "model/prompt.h"

#include <istream>
#include <memory>
#include <string>
#include <vector>

class Atom;
class Progress;

class StructureNames : public prompt::ItemSource {
public:
    // The structures of the file at `path` (a local 8-bit path) of file type
    // `type`. `atom` gives the title of an SDF record that names itself by
    // neither its name field nor its title line (nullptr: none). With
    // `named` false only the count is taken (the names are not kept).
    StructureNames(std::string path, int type, const Atom* atom, bool named = true);
    ~StructureNames() override;
    StructureNames(const StructureNames&) = delete;
    StructureNames& operator=(const StructureNames&) = delete;

    int rows() const override;
    bool complete() const override { return done; }
    int fetch(int upto, Progress* progress) override;
    QString item(int row) const override;

    // The structures counted so far (every one once complete).
    int count() const { return counted; }
    // The names found so far, without the padding.
    const std::vector<std::string>& names() const { return found; }
    // The file's name, for the picker's label.
    const std::string& path() const { return file; }
    int file_type() const { return type; }
    // Where the structures start, noted in the same pass by the readers'
    // rule (records::StartScan) as far as the names were read; every start
    // once complete. The stamp is the file's state when the pass began.
    const std::vector<records::Start>& record_starts() const { return starts; }
    bool record_starts_complete() const { return scan && scan->ended(); }
    const records::FileStamp& stamp() const { return fileStamp; }

private:
    void take(const std::string& line);
    void finish();
    void read_whole(std::istream& in);

    std::string file;
    int type;
    const Atom* atom;
    bool named;
    std::unique_ptr<std::istream> in;
    bool opened = false;
    bool done = false;
    int counted = 0;
    std::vector<std::string> found;
    std::vector<records::Start> starts;
    std::unique_ptr<records::StartScan> scan;
    records::FileStamp fileStamp;
    long long offset = 0;  // of the next line

    // Where the line-by-line scan stands.
    int generatedNames = 0;  // names made up so far (Struct_k)
    bool stopped = false;    // an XYZ line that begins no structure ends the list
    // SDF: the record being read.
    std::string title, name;
    bool content = false, haveName = false, firstLine = true, expectName = false;
    bool finishing = false;  // the end of the file closes the last record
    // XYZ: 0 a count line next, 1 the title line, 2 atom lines.
    int xyzState = 0, xyzLeft = 0;
    // MOL2: the line after a molecule record holds its name.
    bool mol2Name = false;
    // MOPAC Aux: a short TITLE continues on the next line.
    AuxJobs auxJobs;
    size_t auxLines = 0;
};
