#pragma once
// The file hub: everything the running program knows about files. It records
// the file last chosen for reading and for writing with their file-type
// numbers, counts and picks structures of multi-structure files, keeps the
// recent-file list, names the log and backup files and holds the Gaussian job
// settings. Each kind of file is a row of the hub's table of kinds, which
// gives its reader and writer: the structure formats of this folder are
// there from the start, the readers of calculation outputs (src/qm) are
// entered by the application (set_reader).
//
// Readers take the full path as a local 8-bit string and, where a format holds
// several structures, the 1-based number of the one to read. They append to
// the store and return whether they read the structure asked for; a reader
// that meets bad input says what is wrong through the prompt interface. A
// read that fails, called through readfile or directly, leaves the store,
// the restraints, the unit cell and the orbital and vibration stores exactly
// as they were (ReadTransaction).
// Writers return whether the file was written; a replaced file is written to a
// temporary file beside it and renamed, so a failed save leaves the old file.

#include "formats/records.h"
#include "formats/qmprops.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

class Atom;
class ForceField;
class Parameters;
class Fixed;
class OrbData;
class FreqData;
class UnitCell;
class gControl;
class QSettings;
class ReadTransaction;
class Finfo;
class StructureNames;
struct ReadContext;

// File-type numbers of the structure and job files the hub knows.
namespace ftype {
constexpr int ZNT = 1;
constexpr int SDF = 2;
constexpr int XYZ = 3;
constexpr int PDB = 4;
constexpr int MOL2 = 5;
constexpr int SMILES = 6;
constexpr int CML = 7;
constexpr int MM3 = 8;
constexpr int MOPAC_INPUT = 11;
constexpr int MOPAC_ARCHIVE = 12;
constexpr int MOPAC_AUX = 13;
constexpr int GAUSS_INPUT = 14;
constexpr int GAUSS_OUTPUT = 15;
constexpr int GAUSS_IRC = 16;
constexpr int GAUSS_FCHK = 17;
constexpr int GAMESS_INPUT = 19;
constexpr int GAMESS_OUTPUT = 20;
constexpr int TURBOMOLE = 21;
constexpr int TINKER = 25;
constexpr int LAMMPS_DUMP = 28;
constexpr int LAMMPS_DATA = 29;
constexpr int MOPAC_OUTPUT = 30;
// The reaction paths of a MOPAC Aux file, as the movie player takes them.
constexpr int MOPAC_IRC = 31;
constexpr int MOPAC_DRC = 32;
constexpr int CIF = 33;
constexpr int GAUSS_CONTROL = 34;
constexpr int VIBRATION = 35;
constexpr int TURBOMOLE_VIB = 36;
constexpr int CHEMDRAW_CDX = 37;
constexpr int ADF_OUTPUT = 38;
constexpr int CHEMDRAW_CDXML = 39;
constexpr int GAUSS_CUBE = 40;
constexpr int CONF_SEARCH = 41;
constexpr int NWCHEM_INPUT = 43;
constexpr int NWCHEM_OUTPUT = 44;
constexpr int LOG = 99;
constexpr int UNKNOWN = 999;
}  // namespace ftype

// The reader of a kind of file: appends structure n (from 1) of the file at
// path to the context's store; see the readers' contract above.
using FileReader = bool (*)(const ReadContext& ctx, const std::string& path, int n);
// The writer of a kind of file: saves the hub's store to path.
using FileWriter = bool (*)(Finfo& hub, const std::string& path);

// One kind of file: its file-type number, its dialog filter, the extension a
// save name gets, and how it is read and written.
struct FileKind {
    int type;
    const char* filter;
    const char* extension;  // nullptr: none
    bool inFilterList;  // known to ftype_to_filter
    // The side stores the kind's reader never changes: a read need not copy
    // them to put them back when it fails. Left out, every store is copied.
    unsigned leaves = 0;
    FileReader read = nullptr;  // nullptr: not read as structures
    FileWriter write = nullptr;  // nullptr: not saved from the store
};

// The count and energy of the conformers a conformer search has found, which
// the native writer records with the structure (nothing when none is found).
struct ConformerNote {
    int found = 0;
    double energy = 0.0;
};

class Finfo : public QObject {
    Q_OBJECT

public:
    Finfo(Atom* atom, ForceField* ffield, Parameters* params, Fixed* fixed, OrbData* curOrb,
          FreqData* curVib, UnitCell* unitCell, gControl* gaussJob);
    ~Finfo() override;
    Finfo(const Finfo&) = delete;
    Finfo& operator=(const Finfo&) = delete;

    // ---- program directory, log and backup names
    void set_zintaryDir(const QString& dir) { zintaryDir = dir; }
    QString get_zintaryDir() const { return zintaryDir; }
    void set_zntOutname(const std::string& path) { zntOutname = path; }
    std::string get_zntOutname() const { return zntOutname; }
    void set_zntBakname(const std::string& path) { zntBakname = path; }
    std::string get_zntBakname() const { return zntBakname; }
    // Names both from the private per-user folder of the temporary directory;
    // false (names left empty) when that folder cannot be used.
    bool use_private_runtime_files();

    // ---- structure numbers and the append switch
    int get_numstr();
    void set_numstr(int n)
    {
        number_structures = n;
        count_known = true;
    }
    int get_currentstr() const { return current_structure; }
    void set_currentstr(int n) { current_structure = n; }
    int get_selectedstr() const { return selected_structure; }
    void set_selectedstr(int n) { selected_structure = n; }
    bool get_append() const { return append; }
    void set_append(bool a) { append = a; }

    // ---- the read and write files
    QString get_full_read_name() const { return full_read_name; }
    QString get_input_file() const { return read_name; }
    int get_input_file_type() const { return read_type; }
    QString get_full_write_name() const { return full_write_name; }
    QString get_output_file() const { return write_name; }
    int get_output_file_type() const { return write_type; }
    QString get_current_name() const { return current_name; }
    void set_read_file(const QString& name, const QString& path, int type);
    void set_write_file(const QString& name, const QString& path, int type);

    // ---- file dialogs, recent files, settings
    // With type null the chosen file is taken whatever its kind.
    QString get_readfileName(const QString& title, const QStringList& filters, int* type);
    QString get_writefileName(const QString& title, const QStringList& filters, int* type);
    bool get_readfile_single();
    void set_recent_file(const QString& name, const QString& path, int type);
    void get_recent_file(int i, QString& name, QString& path, int& type) const;
    int get_recent_type(const QString& path) const;
    int get_num_recent_files() const { return num_recent; }
    virtual void readSettings(QSettings& settings);
    virtual void writeSettings(QSettings& settings);

    // ---- file-type translations
    static QString ftype_to_filter(int type);
    static int filter_to_ftype(const QString& filter);
    static QString set_extension(const QString& name, int type);
    // The first filter of the Open dialog: every format it reads.
    static QString all_readable_filter();
    // The file type a name says by its extension among the given dialog
    // filters (the chosen one first when it fits); UNKNOWN when none fits.
    static int ftype_of_name(const QString& path, const QStringList& filters,
                             const QString& chosen);

    // ---- reading and writing through the hub
    // Gives the kind `type` of the table its reader; false (nothing changed)
    // for a type the table does not hold.
    bool set_reader(int type, FileReader read);
    void clear_atom_data();
    bool readfile(int n);
    bool writefile();
    // While a sink is set, the records the writers would save to `path` go
    // to it instead (a batch gathers its output in one file); the sink says
    // whether it took the text. An empty function ends the redirection.
    void set_record_sink(const std::string& path,
                         std::function<bool(const std::string& text)> sink)
    {
        sink_path = path;
        record_sink = std::move(sink);
    }

    // ---- multi-structure files
    // A reader opens its input with open_record instead of open_input: the
    // stream is placed at the start of structure at.record, the last noted
    // one not after n (structure 1 and the beginning of the file when none
    // is noted, as for n beyond the count), with at.line lines before it;
    // the reader passes over the remaining n - at.record structures by its
    // own rule, exactly as it would from the beginning. The starts are
    // noted as far as the structures asked for reach (records::
    // more_record_starts), once: reading structure 1 of a long file reads
    // nothing after it, and every later read goes straight to its place.
    // They are noted anew whenever the file's size or modification time
    // differs from when they were noted (the count of the read file is then
    // taken again too).
    std::unique_ptr<std::istream> open_record(const std::string& path, int type, int n,
                                              records::Start& at);
    // The offsets of the lines of that file that belong to every structure
    // though they stand outside all of them (records::more_record_starts).
    const std::vector<long long>& record_loose_lines() const { return record_index.loose; }
    // Counting the structures of the read file: check_numstr starts a new
    // count, which is taken from the file when it is first asked for
    // (get_numstr), so that a caller that reads only structure 1 never
    // passes over the file.
    void check_numstr();
    // The names of the structures of the read file, read from it as far as
    // they are asked for (formats/structurenames.h).
    std::unique_ptr<StructureNames> structure_names();
    // Every name of the read file (one pass over the whole file).
    void list_strnames(QStringList& names);
    // The same with the count of that one pass over the file.
    void list_strnames(QStringList& names, int& count);
    // A row for every structure of the read file, as the picker lists them:
    // where a format names fewer structures than it holds, the rest get
    // generated names.
    QStringList structure_rows();
    // The picker over the names of the read file; the structure chosen from
    // 1, -1 when none.
    int SelectStr();
    // The picker over those names (padded to the count once the whole file
    // is read); the structure chosen from 1, -1 when none. The names are
    // read only as far as the picker shows them or the user goes.
    int choose_structure(StructureNames& names);
    // Takes the starts of the structures that the names' scan noted as the
    // index of their file, when they reach further than the one held and
    // the file is as it was when the scan began: going to the last name and
    // reading its structure reads the file once.
    void take_record_starts(const StructureNames& names);
    // The structure to read of the read file: 1 when it holds fewer than
    // two, else the one chosen in the picker (-1 when none). A long file is
    // read only as far as the picker needs.
    int pick_structure();
    // How far the noted starts of the structures of the file at `path`
    // reach: the number of the last structure whose start is noted (1 when
    // none is, structure 1 starting at the beginning), and whether every
    // start is noted.
    int record_starts_reach(const QString& path) const;
    bool record_starts_complete(const QString& path) const;
    int checkFileFormat(const QString& path);
    bool get_readfile_name(int mode);
    // Reads structure n of the chosen file and puts the file at the head
    // of the recent list; false when the read failed.
    bool read_picked(int n);

    // ---- native format and the backup copy
    bool write_znt(const std::string& path);
    bool read_znt(const std::string& path, int n);
    bool write_backup(const std::string& path);
    bool read_backup(const std::string& path);
    bool get_ddrive_data();
    // Reads one line ending at LF, CR LF or CR; fails at the end of input.
    static std::istream& my_getline(std::istream& in, std::string& line);

    // ---- exchange formats
    bool write_sdf(const std::string& path);
    bool read_sdf(const std::string& path, int nth);
    bool write_xyz(const std::string& path);
    bool read_xyz(const std::string& path, int n);
    bool write_mol2(const std::string& path);
    bool read_mol2(const std::string& path, int isel_struct);
    bool write_pdb(const std::string& path);
    bool read_pdb(const std::string& path, int isel);
    bool write_mm3(const std::string& path);
    bool read_mm3(const std::string& path, int isel);
    bool write_cml(const std::string& path);
    bool read_cml(const std::string& path, int nth);

    // PDB record helpers.
    int process_pdbatom(const std::string& inputline);
    int process_hetatom(const std::string& inputline);
    int get_atomtype(std::string& atname, const std::string& resname, int& restype, int& tkftype,
                     int& mflag);
    int make_pdbatom(std::string& atname, int type, double x, double y, double z);
    void make_conect(int ser1, int ser2);
    static std::string ReadPDBChar(const std::string& text, int offset, int end);
    static double ReadPDBFloat(const std::string& text, int offset);
    // MM3 column helpers.
    static double ReadMMFloat(const std::string& text, int offset, int end);
    static int ReadMMInt(const std::string& text, int offset, int end);

    // ---- readers and writers of other subsystems that the hub dispatches to
    bool read_smiles(const std::string& path, int n);
    bool write_smiles(const std::string& path);
    bool read_tinker(const std::string& path, int n);
    bool write_tinker(const std::string& path);
    bool read_lammp_dump(const std::string& path);
    // The frames of a LAMMPS dump, one per call: mode -1 opens the file, 0
    // moves the store's atoms to the next frame and bonds them again, 1
    // closes it. 1 on success, else 0 with the reason in *message.
    int read_lammp_movie(const std::string& path, int mode, QString* message = nullptr);
    bool read_chemdrawcdx(const std::string& path, int n);
    bool read_chemdrawcdxml(const std::string& path, int n);
    bool read_cif(const std::string& path, int n);
    // ---- Gaussian job settings (set by the Gaussian setup, read by its writer)
    void reset_gauss_settings();
    void initialize_gaussian_data() { reset_gauss_settings(); }
    void set_link1_buffer(const std::string& line) { link1Buffer.push_back(line); }
    void set_link2_buffer(const std::string& line) { link2Buffer.push_back(line); }
    void set_link3_buffer(const std::string& line) { link3Buffer.push_back(line); }
    void set_chkpt(bool b) { chkpt = b; }
    void set_pmem(bool b) { p_mem = b; }
    void set_pproc(bool b) { p_proc = b; }
    void set_zmat(bool b) { zmat = b; }
    void set_chkfile(const std::string& s) { chk_file = s; }
    void set_memText(const std::string& s) { memText = s; }
    void set_procText(const std::string& s) { procText = s; }
    void set_keywords(const std::string& s) { keywords = s; }
    void set_gaussTitle(const std::string& s) { gaussTitle = s; }
    void set_Charge(int c) { Charge = c; }
    void set_Mult(int m) { Mult = m; }
    void set_useLink1(bool b) { use_link1 = b; }
    void set_useLink2(bool b) { use_link2 = b; }
    void set_useLink3(bool b) { use_link3 = b; }
    void set_use_dftb(bool b) { use_dftb = b; }

    // A reader calls this before it changes the orbital store: when the read
    // then fails, the orbitals are put back as they were.
    void keep_orbitals();

    // ---- helpers of the readers and writers, here and in other folders
    // Writes a formatted record, appending when the switch is on; a failure
    // is reported (for the backup once, until a backup is written again).
    bool save_text(const std::string& path, const std::string& text);
    // The same, always replacing the file (also for the writers outside the
    // hub, such as the LAMMPS data writer).
    bool save_new_text(const std::string& path, const std::string& text);
    // The whole file as a stream; nullptr after saying why it cannot be read.
    std::unique_ptr<std::istream> open_input(const std::string& path);
    // Whether path is the log or the backup file, which are never reached
    // through a symbolic link.
    bool is_runtime_file(const std::string& path) const;

    // The backup writer reports a failure once, until a backup is written
    // again or the calculation driver starts a new job with this call.
    void rearm_backup_warning() { backup_warned = false; }

    // Collaborators; the hub owns none of them.
    Atom* atom;
    OrbData* curOrb;
    FreqData* curVib;
    ForceField* ffield;
    Parameters* params;
    Fixed* fixed;
    UnitCell* unitCell;
    gControl* gaussJob;
    // What the conformer search has found, asked for when a native file is
    // written; set by whoever makes the hub and the search (none: nothing).
    std::function<ConformerNote()> conformer_note;
    // The panel values of the last read (emptied by readfile).
    QmProperties qmProps;
    // The store's atom count when the reader's bond search showed that no
    // two of its atoms are closer than close_pairs' limit, with no atom moved
    // since (-1: not known; set by the reader, reset at every read).
    int atomsApart = -1;

    // Gaussian job settings.
    bool chkpt = false, p_mem = false, p_proc = false, zmat = false;
    std::string chk_file, memText, procText, keywords, gaussTitle;
    int Method = 0, Solv = 0, Charge = 0, Mult = 1;
    double dielc = 1.0;
    bool use_link1 = false, use_link2 = false, use_link3 = false, use_dftb = false;
    std::vector<std::string> link1Buffer, link2Buffer, link3Buffer;

signals:
    void updateReadFile();

private:
    std::string sink_path;
    std::function<bool(const std::string&)> record_sink;
    bool read_by_type(int type, const std::string& path, int n);
    // What follows a read that took in atoms from index `before` on: the
    // close-contact check, typing, rings, bonds and placing. May throw
    // std::bad_alloc; readfile then refuses the read.
    void settle_read(int before, const std::string& path);
    // readfile's work, which may throw std::bad_alloc.
    bool read_structure(int n);
    // The hub's row of kind `type`; nullptr when the table has none.
    const FileKind* kind_of(int type) const;
    // The table of kinds, with the readers entered since.
    std::vector<FileKind> kinds;

    int number_structures = 0;
    bool count_known = false;  // number_structures holds the count of the read file
    int current_structure = 0;
    int selected_structure = -1;
    bool append = false;
    QString current_name, read_name, write_name, full_read_name, full_write_name;
    int read_type = 1;
    int write_type = 1;
    int num_recent = 0;
    std::array<QString, 5> recent_name;
    std::array<QString, 5> recent_full_name;
    std::array<int, 5> recent_type{};
    QString zintaryDir;
    std::string zntOutname;
    std::string zntBakname;
    QStringList recentFiles;
    QStringList recentFileTypes;
    bool backup_warned = false;
    // The open LAMMPS trajectory and the number of its lines read so far.
    std::unique_ptr<std::istream> lammps_movie;
    int lammps_movie_line = 0;

    // Where the structures of the file last opened through open_record
    // start, and the file's state when they were noted.
    using FileStamp = records::FileStamp;
    // Notes the starts of the file's structures (the index of that file)
    // on to that of structure `upto`, or to the end of the file.
    void note_record_starts(const std::string& path, int type, int upto);
    struct RecordIndex {
        std::string path;
        int type = 0;
        FileStamp stamp;
        std::vector<records::Start> starts;  // found so far, in order
        bool complete = false;  // every start is noted
        std::vector<long long> loose;
    } record_index;

    // The read under way, whose state a failed read goes back to; the
    // public readers open one unless readfile has (ReadTransaction).
    friend class ReadTransaction;
    ReadTransaction* open_read = nullptr;
    template <class Read>
    bool in_transaction(const std::string& path, Read&& read);
    // The readers themselves, which may leave a failed read half done.
    bool read_chemdrawcdx_body(const std::string& path, int n);
    bool read_chemdrawcdxml_body(const std::string& path, int n);
    bool read_cif_body(const std::string& path, int n);
    bool read_cml_body(const std::string& path, int nth);
    bool read_lammp_dump_body(const std::string& path);
    bool read_mm3_body(const std::string& path, int isel);
    bool read_mol2_body(const std::string& path, int isel_struct);
    bool read_pdb_body(const std::string& path, int isel);
    bool read_smiles_body(const std::string& path, int n);
    bool read_sdf_body(const std::string& path, int nth);
    bool read_tinker_body(const std::string& path, int n);
    bool read_xyz_body(const std::string& path, int n);
    bool read_backup_body(const std::string& path);
    bool read_znt_body(const std::string& path, int n);
};

// Bonds the atoms start to finish - 1 among themselves from their distances
// (single bonds within the covalent radii plus 0.2 A); every bond these
// atoms had before is taken away first.
void quick_bonds(Atom* atom, int start, int finish);
