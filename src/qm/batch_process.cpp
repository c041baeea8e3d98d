/*
 * Reads the Gaussian outputs belonging to the conformers of a control file into one store, then
 * thins the store out and offers to save it. run drives it all: it loads the job, finds and reads
 * one output per conformer, and gathers the verdicts in a keep list that the imaginary-frequency
 * and duplicate filters can only turn from true to false. Conformers are removed in a single step
 * at the end, because until then keep, the store and the output files all share the same conformer
 * numbers.
 */
#include "qm/batch_process.h"

#include "confsearch/ctkf.h"
#include "formats/files.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "perception/atomType.h"
#include "qm/gControl.h"
#include "qm/qmfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cmath>
#include <limits>

namespace batch_process {

namespace {

const QString kData = QStringLiteral("Batch Process Gaussian Data");
const QString kProcess = QStringLiteral("Batch Process");

// Copies conformer i of `from` into conformer k of `to` (same atom count).
void copy_conformer(const gControl& from, int i, gControl& to, int k)
{
    to.set_mm_energy(k, from.get_mm_energy(i));
    to.set_qm_energy(k, from.get_qm_energy(i));
    to.set_zpc(k, from.get_zpc(i));
    to.set_tc_energy(k, from.get_tc_energy(i));
    to.set_tc_enthalpy(k, from.get_tc_enthalpy(i));
    to.set_tc_gibbs(k, from.get_tc_gibbs(i));
    to.set_sum_e_zpc(k, from.get_sum_e_zpc(i));
    to.set_sum_e_tenergy(k, from.get_sum_e_tenergy(i));
    to.set_sum_e_tenthalpy(k, from.get_sum_e_tenthalpy(i));
    to.set_sum_e_free_energy(k, from.get_sum_e_free_energy(i));
    to.set_conformer_checkpoint(k, from.get_conformer_checkpoint(i));
    for (int j = 0; j < from.get_natom(); ++j) {
        to.set_conformer_coordinates(k, j, from.get_conformer_xcoord(i, j),
                                     from.get_conformer_ycoord(i, j), from.get_conformer_zcoord(i, j));
        to.set_conformer_nmrShift(k, j, from.get_conformer_nmrShift(i, j));
    }
    // The two conformers may have room for different numbers of modes; the smaller count keeps
    // both the reads and the writes in range.
    const int modes = std::min(from.get_nir_intensity(i), to.get_nir_intensity(k));
    for (int m = 0; m < modes; ++m) {
        to.set_conformer_frequency(k, m, from.get_conformer_frequency(i, m));
        to.set_conformer_ir_intensity(k, m, from.get_conformer_ir_intensity(i, m));
        to.set_conformer_rot_strength(k, m, from.get_conformer_rot_strength(i, m));
    }
}

// Builds a new coordinate set on each call, in the store's atom order, so a caller may move the
// result without touching the store.
Ctkf::Coords coordinates(const gControl& store, int i)
{
    Ctkf::Coords c(static_cast<std::size_t>(store.get_natom()));
    for (int j = 0; j < store.get_natom(); ++j)
        c[static_cast<std::size_t>(j)] = {store.get_conformer_xcoord(i, j),
                                          store.get_conformer_ycoord(i, j),
                                          store.get_conformer_zcoord(i, j)};
    return c;
}

// Reads one output into conformer j. An output that cannot be opened, or
// that gives no SCF energy (no finished Gaussian job), counts as unreadable;
// the conformer's energy is then the one it had.
bool read_output(Finfo& hub, gControl& store, const QString& file, int j)
{
    QFile probe(file);
    if (!QFileInfo(file).isFile() || !probe.open(QIODevice::ReadOnly))
        return false;
    probe.close();
    const double before = store.get_qm_energy(j);
    // NaN marks the energy as not yet read. The reader's own result is not consulted: if the value
    // is still NaN afterwards, no energy was found. A test against 0 or the old energy could not
    // tell a repeated reading from a missing one.
    store.set_qm_energy(j, std::numeric_limits<double>::quiet_NaN());
    qmfiles::read_gausslog_batch(hub, textfile::spath(file), &store, j);
    if (std::isnan(store.get_qm_energy(j))) {
        store.set_qm_energy(j, before);
        return false;
    }
    return true;
}

// Opening is tried as well as existence, since a file may exist without read permission; the
// handle closes when f goes out of scope.
bool readable(const QString& file)
{
    QFile f(file);
    return QFileInfo(file).isFile() && f.open(QIODevice::ReadOnly);
}

// A batch written as one Gaussian input names the same checkpoint, and so the
// same output, for every conformer.
bool one_output(const gControl& store)
{
    // A single conformer naturally has a single output, so the test starts at two. Names are
    // compared as they stand, so conformers that all have an empty checkpoint name count as
    // sharing one output too.
    const int nc = store.get_nconformer();
    if (nc < 2)
        return false;
    for (int i = 1; i < nc; ++i)
        if (store.get_conformer_checkpoint(i) != store.get_conformer_checkpoint(0))
            return false;
    return true;
}

}  // namespace

// Cuts at the first ".chk" and adds the extension: "job1.chk" with ".out" gives "job1.out", while
// a name without ".chk" just has the extension appended.
QString output_name(const std::string& checkpoint, const QString& ext)
{
    const QString name = QString::fromStdString(checkpoint);
    const int at = name.indexOf(QLatin1String(".chk"));
    return (at < 0 ? name : name.left(at)) + ext;
}

// Conformers beyond the end of keep are retained, so a short list never drops one it does not
// mention. Afterwards the remaining conformers are renumbered without gaps: keep = {true, false,
// true} moves old conformer 2 to place 1, and keep no longer matches the store's numbering.
void keep_conformers(gControl& store, const std::deque<bool>& keep)
{
    const int nc = store.get_nconformer();
    auto kept = [&](int i) { return i >= static_cast<int>(keep.size()) || keep[static_cast<std::size_t>(i)]; };
    int n = 0;
    for (int i = 0; i < nc; ++i)
        n += kept(i) ? 1 : 0;
    if (n == nc)
        return;
    // The job, its structure and bonds come along with the copy; the
    // conformer records are made anew and filled from the kept ones.
    gControl narrowed = store;
    // This has to precede the copying, as it makes the records that copy_conformer fills. store
    // itself stays untouched until the last line, since it is still the source.
    narrowed.set_nconformer(n);
    int k = 0;
    for (int i = 0; i < nc; ++i)
        if (kept(i))
            copy_conformer(store, i, narrowed, k++);
    store = narrowed;
}

void drop_imaginary(const gControl& store, std::deque<bool>& keep)
{
    // A nonlinear molecule of N atoms has 3N - 6 vibrations, so 3 atoms give 3 modes. The count is
    // limited below to the modes the store holds for the conformer.
    const int modes = 3 * store.get_natom() - 6;
    const int nc = std::min<int>(store.get_nconformer(), static_cast<int>(keep.size()));
    for (int i = 0; i < nc; ++i) {
        const int m = std::min(modes, store.get_nir_intensity(i));
        for (int j = 0; j < m; ++j)
            if (store.get_conformer_frequency(i, j) < -1.0) {
                keep[static_cast<std::size_t>(i)] = false;
                break;
            }
    }
}

// Of two matching conformers the earlier survives. A conformer already dropped neither removes
// others nor is tested again, so a conformer is only ever dropped for matching one that was still
// kept at that point.
void drop_duplicates(const gControl& store, Ctkf& search, std::deque<bool>& keep)
{
    const int nc = std::min<int>(store.get_nconformer(), static_cast<int>(keep.size()));
    for (int i = 0; i + 1 < nc; ++i) {
        if (!keep[static_cast<std::size_t>(i)])
            continue;
        const double ei = store.get_qm_energy(i);
        for (int j = i + 1; j < nc; ++j) {
            // The energy test is cheap and spares most geometry comparisons: energies 0.00005
            // apart go on to fast_compare, 0.0002 apart do not. Written as a negated "less than",
            // it also skips pairs in which an energy is NaN.
            if (!keep[static_cast<std::size_t>(j)] ||
                !(std::fabs(store.get_qm_energy(j) - ei) < 1.0e-4))
                continue;
            // The comparison may move both sets: each pair starts afresh.
            Ctkf::Coords a = coordinates(store, i);
            Ctkf::Coords b = coordinates(store, j);
            if (search.fast_compare(a, b))
                keep[static_cast<std::size_t>(j)] = false;
        }
    }
}

Outcome run(Finfo& hub, gControl& store, Ctkf& search)
{
    Outcome out;
    prompt::information(kData,
                        QStringLiteral("Basic procedure is to read Gaussian Control File generated in "
                                       "Batch Submit and use that information to read all the "
                                       "Gaussian output files. It is best to have the control file "
                                       "and all the output files in one folder"));
    // Either kind is read as a control file: no file type is asked for.
    const QString path = hub.get_readfileName(
        QStringLiteral("Read Gauss Control File"),
        {QStringLiteral("Gauss Control File (*.gctrl)"), QStringLiteral("VCD_JOB file (*.vcd_job)")},
        nullptr);
    if (path.isEmpty())
        return out;
    // The outputs are looked for beside the control file. The final slash is kept, so
    // "/data/job.gctrl" gives "/data/"; a path without a slash gives an empty folder.
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);

    // The job's structure replaces the one on screen, so that the duplicate
    // test compares against the job's own atoms.
    Atom* atom = hub.atom;
    if (atom->get_natom() > 0 &&
        prompt::question(kData,
                         QStringLiteral("The structure on screen will be replaced by the structure "
                                        "of the Gaussian job. Do you want to continue?"),
                         prompt::Ok | prompt::Cancel) != prompt::Ok)
        return out;
    // Taken before init empties the atoms, because a failed read has to put this structure back.
    // Once the job has been read, the later early returns leave the job's structure in place.
    const Atom::Saved screen = atom->save_store();
    atom->init();
    store.init();
    if (!qmfiles::read_gaussjob(hub, textfile::spath(path), &store)) {
        // The reader has said why; the structure on screen comes back.
        atom->restore_store(screen);
        return out;
    }
    if (atom->get_natom() > 0) {
        if (atom->typer)
            atom->typer->type();
        atom->generate_bonds();
        atom->initialTransform();
    }
    const int nc = store.get_nconformer();
    if (nc == 0)
        return out;
    // Each conformer starts as rejected and has to earn its place by a successful read.
    out.keep.assign(static_cast<std::size_t>(nc), false);

    // Tested before any reading, since otherwise the same output would be read into each conformer
    // and they would all look like duplicates.
    if (one_output(store)) {
        prompt::information(
            kProcess,
            QStringLiteral("All %1 conformers of this batch name one Gaussian output (%2 as .out or "
                           ".log): the batch was written as a single input file. Batch processing "
                           "needs one output per conformer; submit the batch with \"Multiple Files "
                           "each with a Single Conformer\".")
                .arg(nc)
                .arg(QString::fromStdString(store.get_conformer_checkpoint(0))));
        return out;
    }

    // The extension is settled by the first conformer alone, .out before .log, and then used for
    // all. If job1.out exists but conformer 2 only has job2.log, conformer 2 is listed as
    // unreadable.
    QString ext;
    for (const QString& e : {QStringLiteral(".out"), QStringLiteral(".log")})
        if (readable(folder + output_name(store.get_conformer_checkpoint(0), e))) {
            ext = e;
            break;
        }
    if (!ext.isEmpty()) {
        for (int j = 0; j < nc; ++j) {
            const QString file = folder + output_name(store.get_conformer_checkpoint(j), ext);
            if (read_output(hub, store, file, j))
                out.keep[static_cast<std::size_t>(j)] = true;
            else
                out.unreadable << file;
        }
    } else {
        prompt::information(kProcess,
                            QStringLiteral("Looking for Gaussian output file: %1 as .out or .log. The "
                                           "file was not found. Please select the files to use")
                                .arg(QString::fromStdString(store.get_conformer_checkpoint(0))),
                            prompt::Ok);
        // Files are matched to conformers purely by the order in which they are picked: the first
        // goes to conformer 0, and so on. Cancelling one dialog ends the run before any filtering,
        // with finished not set.
        for (int j = 0; j < nc; ++j) {
            const QString file
                = hub.get_readfileName(QStringLiteral("Read Gaussian Output File"),
                                       {Finfo::ftype_to_filter(ftype::GAUSS_OUTPUT)}, nullptr);
            if (file.isEmpty())
                return out;
            if (read_output(hub, store, file, j))
                out.keep[static_cast<std::size_t>(j)] = true;
            else
                out.unreadable << file;
        }
    }
    if (!out.unreadable.isEmpty())
        prompt::information(kProcess,
                            QStringLiteral("These Gaussian output files could not be read; their "
                                           "conformers are left out:\n") +
                                out.unreadable.join(QLatin1Char('\n')));

    // Imaginary frequencies go first, so that a conformer rejected for them cannot remove a
    // matching one that has none. Both filters need the original numbering and therefore run
    // before keep_conformers.
    drop_imaginary(store, out.keep);
    drop_duplicates(store, search, out.keep);
    int kept = 0;
    for (bool k : out.keep)
        kept += k ? 1 : 0;
    if (kept < nc) {
        prompt::information(QStringLiteral("Batch Process Gaussian"),
                            QStringLiteral("Duplicate Conformers found  and will be deleted"));
        // Only the store is renumbered; out.keep still refers to the conformers as the control
        // file listed them.
        keep_conformers(store, out.keep);
    }

    prompt::information(kData,
                        QStringLiteral("Gaussian data has been processed. You should save it as a new "
                                       "Gaussian control file before proceeding."));
    const QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    const QString dir = settings.value(QStringLiteral("Save Molecule Path")).toString();
    const QString title = QStringLiteral("Write Gaussian Control File");
    const prompt::FileChoice c = prompt::saveFile(title, dir, {QStringLiteral("Gauss Control (*.gctrl)")});
    // The file dialog leaves the overwrite question to its caller.
    if (c.accepted && !c.name.isEmpty()
        && (!QFileInfo::exists(c.name)
            || prompt::question(title,
                                QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                    .arg(QFileInfo(c.name).fileName()),
                                prompt::Yes | prompt::No)
                == prompt::Yes)
        && qmfiles::write_gaussjob(hub, textfile::spath(c.name), &store))
        out.written = c.name;
    // Declining to save or a failed write still counts as finished; the caller can tell the
    // difference by written.
    out.finished = true;
    return out;
}

}  // namespace batch_process
