// Batch runs over the structures of a multi-structure file: per structure
// optionally rebuild hydrogens, minimise, measure the van der Waals surface
// and write it to the output file, with one line per structure in a summary
// file. The user's structure, restraints and save target are put back when
// the batch ends.

#include "compute/compute.h"
#include "model/runtimefiles.h"

#include "geometry/connolly.h"
#include "formats/files.h"
#include "formats/textfile.h"
#include "model/atom.h"
#include "model/fix.h"
#include "model/progress.h"
#include "model/prompt.h"
#include "params/added_par.h"
#include "params/field.h"
#include "params/param.h"
#include "perception/addHydrogen.h"
#include "perception/atomType.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include <fstream>
#include <iomanip>
#include <memory>
#include <optional>
#include <sstream>

namespace {

const char* const kTitle = "Batch Optimization";

// While a batch runs, messages meant for the user are kept with the number of
// the structure they came from and shown together at the end; questions get
// their default (or the reject) answer, so nothing waits for a click.
class BatchPrompts : public prompt::Handler {
public:
    struct Note {
        int structure;
        QString title, text;
    };
    // The handler in force before is held in `previous` and put back by the destructor, so the
    // batch's handler lasts exactly as long as the object's scope. Copying is deleted because a
    // second object's destructor would reinstall the old handler too early.
    BatchPrompts() : previous(prompt::installed()) { prompt::install(this); }
    ~BatchPrompts() override { prompt::install(previous); }
    BatchPrompts(const BatchPrompts&) = delete;
    BatchPrompts& operator=(const BatchPrompts&) = delete;

    // Set by the batch loop before it reads a structure, so that a message raised anywhere below,
    // even deep in the reader or the minimiser, is stamped with the right number by note().
    // Structures count from 1.
    int structure = 0;
    std::vector<Note> notes;
    prompt::Handler* const previous;

    void note(const QString& title, const QString& text)
    {
        notes.push_back({structure, title, text});
    }
    // The text is recorded first, then answered without a dialog: the caller's default button if
    // it named one, otherwise the reject button among those offered.
    int message(prompt::Icon, const QString& title, const QString& text, int buttons,
                int defaultButton) override
    {
        note(title, text);
        return defaultButton != prompt::NoButton ? defaultButton : prompt::rejectButton(buttons);
    }
    int question(const QString& title, const QString& text, int buttons,
                 int defaultButton) override
    {
        note(title, text);
        return defaultButton != prompt::NoButton ? defaultButton : prompt::rejectButton(buttons);
    }
    prompt::FileChoice openFile(const QString& title, const QString&, const QStringList&,
                                const QString&) override
    {
        note(title, QStringLiteral("no file was chosen during the batch"));
        return {};
    }
    prompt::FileChoice saveFile(const QString& title, const QString&, const QStringList&,
                                const QString&) override
    {
        note(title, QStringLiteral("no file was chosen during the batch"));
        return {};
    }
    // -1 cannot be the index of an item, so it stands for no choice.
    int chooseItem(const QString& title, const QString&, const QStringList&, int) override
    {
        note(title, QStringLiteral("no item was chosen during the batch"));
        return -1;
    }
};

// A field of the summary, right-aligned; a text that fills its field is set
// off from the one before by a blank.
void summary_field(std::ostream& out, const std::string& text, int width)
{
    // With width 10, "-12.3456" (8 characters) gets two leading blanks, while "-1234.5678" fills
    // the field and is written with one blank before it, 11 columns in all. An empty text yields a
    // field of blanks, which keeps later columns in place.
    if (static_cast<int>(text.size()) >= width)
        out << ' ' << text;
    else
        out << std::setw(width) << text;
}

// std::fixed makes the precision count digits after the point rather than significant ones:
// 12.34567 with 3 decimals gives "12.346".
std::string fixed_text(double v, int decimals)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << v;
    return s.str();
}

}  // namespace

// The order matters here. The summary file is asked for while the normal prompt handler is still
// in force, since BatchPrompts would decline the question. Both files are opened before the atom
// store is emptied, so the early returns have no structure to put back. The outcome is left in
// batch_done, batch_stopped and batch_notes.
void Compute::do_batch()
{
    if (!finfo)
        return;
    std::ofstream summary;
    if (batch_file) {
        QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
        const QString dir = settings.value(QStringLiteral("Save Molecule Path")).toString();
        const prompt::FileChoice c = prompt::saveFile(QStringLiteral("Write Batch Summary File"),
                                                      dir, {QStringLiteral("Summary File (*.sum)")});
        // Cancelling the dialog drops just the summary and the batch runs on without it; a file
        // that was chosen but cannot be opened ends the batch instead.
        if (!c.accepted || c.name.isEmpty()) {
            batch_file = false;
        } else {
            summary.open(c.name.toStdString(), std::ios::out | std::ios::trunc);
            if (!summary.is_open()) {
                batch_file = false;
                prompt::warning(QString::fromLatin1(kTitle),
                                QStringLiteral("The summary file %1 could not be opened for "
                                               "writing; no structure was processed.")
                                    .arg(c.name));
                return;
            }
        }
    }

    // A stop request left from an earlier job would otherwise end this batch at its first check of
    // STOP_JOB.
    set_stopJob(0);
    const int field_id = ffield->get_type();
    params->get_parameters(field_id);
    ffield->set_field(field_id);
    if (use_added_param)
        params->add_par->update_parameters();

    // What the batch replaces and puts back.
    const Atom::Saved savedStore = atom->save_store();
    // Held by value, because the loop clears the object behind `fixed` for each structure; the
    // optional stays empty when there is no such object.
    std::optional<Fixed> savedFixed;
    if (fixed)
        savedFixed = *fixed;
    const QString writeName = finfo->get_output_file();
    const QString writePath = finfo->get_full_write_name();
    const int writeType = finfo->get_output_file_type();
    // write_structure() turns append on for its records, so the user's own answer is kept here,
    // both to decide how the output starts and to be put back at the end.
    const bool firstAppend = finfo->get_append();

    if (batch_file)
        summary << std::setw(20) << "Title" << std::setw(10) << "Energy" << std::setw(8) << "HOF"
                << std::setw(10) << "Area" << std::setw(10) << "Volume" << std::endl;

    // The two counts differ: a collapsed structure is done but not written, and an unreadable one
    // is neither. Five structures to minimise, one of them unreadable and one collapsing, with the
    // rest going well, give done = 4 and written = 3.
    int done = 0;          // structures processed to the end
    int written = 0;       // structures written to the output file
    bool stopped = false;  // the user's stop request
    bool writeFailed = false;
    const QString readName = finfo->get_full_read_name();

    // The output file is made once, beside the old one, and takes its place
    // when the batch ends with at least one structure written; an answer
    // "Append" starts it with the old file's text.
    QSaveFile output(writePath);
    // Minimising implies writing, even without batch_format. A batch that just measures surfaces
    // or rebuilds hydrogens leaves the output file alone.
    const bool writes = batch_min || batch_format;
    if (writes) {
        QString why;
        // The short circuit keeps the file from being opened when the target is refused. A refusal
        // that gives no reason in `why` is reported with the QSaveFile's own error text.
        bool ok = runtimefiles::plainSaveTarget(writePath, &why) &&
                  output.open(QIODevice::WriteOnly);
        if (ok && firstAppend && QFileInfo::exists(writePath)) {
            QFile old(writePath);
            ok = old.open(QIODevice::ReadOnly);
            const QByteArray text = ok ? old.readAll() : QByteArray();
            // The byte count is compared because a short write would lose part of the old text
            // once the new file replaces it.
            ok = ok && old.error() == QFileDevice::NoError &&
                 output.write(text) == text.size();
            if (!ok)
                why = old.errorString();
        }
        if (!ok) {
            if (why.isEmpty())
                why = output.errorString();
            output.cancelWriting();
            prompt::warning(QString::fromLatin1(kTitle),
                            QStringLiteral("The output file %1 could not be written (%2); no "
                                           "structure was processed.")
                                .arg(writePath, why));
            return;
        }
        // The sink holds `output` by reference, so it has to be taken off again before `output`
        // goes out of scope; that is done right after the loop. A short write returns false, which
        // reports the record as failed.
        finfo->set_record_sink(textfile::spath(writePath), [&output](const std::string& text) {
            const qint64 n = static_cast<qint64>(text.size());
            return output.write(text.data(), n) == n;
        });
    }
    {
        // This block bounds the life of the handler. It closes before the final prompt::warning,
        // which therefore reaches the user; inside the block that warning would be recorded as one
        // more note.
        BatchPrompts notes;
        // A failed write ends the batch.
        auto write_structure = [&](int i) {
            // Whether the old text is kept was settled when `output` was opened, so from here on
            // each record is added after the last one.
            finfo->set_append(true);
            if (finfo->writefile()) {
                ++written;
                return true;
            }
            // A general message is added only if none is on record for this structure. Looking at
            // the last note is enough, since notes are collected in structure order.
            if (notes.notes.empty() || notes.notes.back().structure != i)
                notes.note(QStringLiteral("Write Error"),
                           QStringLiteral("%1 could not be written.").arg(writePath));
            writeFailed = true;
            return false;
        };
        for (int i = 1; i <= finfo->get_numstr(); ++i) {
            notes.structure = i;
            const int n = finfo->get_numstr();
            if (outputWindow)
                outputWindow->text(QStringLiteral("structure %1 of %2").arg(i).arg(n));
            // The user's atoms and restraints are cleared from the live objects here; the copies
            // taken before the loop bring them back.
            atom->init();
            if (fixed)
                fixed->init_fixed();
            // Comparing the number of notes before and after the read shows whether the reader has
            // explained its failure itself; the general message is added only if it has not. A
            // read that leaves no atoms counts as failed too.
            const std::size_t before = notes.notes.size();
            const bool read = finfo->readfile(i) && atom->get_natom() > 0;
            if (!read) {
                if (notes.notes.size() == before)
                    notes.note(QStringLiteral("Read Error"),
                               QStringLiteral("Structure %1 of %2 could not be read.")
                                   .arg(i)
                                   .arg(readName));
                if (outputWindow)
                    outputWindow->yield();
                // `continue` skips the stop check at the end of the loop, so this path needs its
                // own; without it a long row of unreadable structures could not be interrupted.
                poll_stop();
                if (STOP_JOB == 1) {
                    stopped = true;
                    break;
                }
                continue;
            }
            atom->generate_bonds();

            if (batch_file) {
                // The store names a structure read without a title "untitled".
                const std::string title = atom->get_struct_title();
                if (title.empty() || title == "untitled") {
                    summary << "Str: " << std::setw(5) << i;
                } else {
                    summary << std::setw(20) << title;
                }
            }
            // The old hydrogens go before new ones are added, so none is kept or doubled. Typing
            // follows hadd() so that it covers the new atoms, and the bonds are generated again
            // because the atom list has changed.
            if (batch_had) {
                if (atom->addH)
                    atom->addH->hdelete(0);
                atom->hadd();
                if (atom->typer)
                    atom->typer->type();
                atom->bbchk(true);
                atom->generate_bonds();
            }
            // Done after the hydrogens are rebuilt, since the atom count may have changed by then.
            for (int k = 0; k < atom->get_natom(); ++k)
                atom->set_use(k, true);

            if (batch_min) {
                check_lone_pairs(field_id);
                if (setup_calculation()) {
                    std::vector<double> xs, ys, zs;
                    // The coordinates before minimising, for stop_collapsed() should the energy
                    // run away.
                    atom->save_coordinates(xs, ys, zs);
                    total_energy = energy();
                    show_results();
                    minimize();
                    // `break` jumps over the shared end_calculation() below, so it is called here
                    // first; the failed write further down does the same. The structure is then
                    // neither written nor counted as done.
                    if (STOP_JOB == 1) {
                        // The structure in work did not reach its minimum.
                        end_calculation();
                        stopped = true;
                        break;
                    }
                    // A collapsed structure has no energy to list and is not
                    // written; its message goes with the batch's others.
                    if (!collapse_message().isEmpty()) {
                        stop_collapsed(xs, ys, zs);
                        if (batch_file)
                            summary_field(summary, "Unbounded", 10);
                    } else {
                        // Evaluated again at the final coordinates and stored with the atoms
                        // before the structure is written.
                        total_energy = energy();
                        atom->set_struct_energy(total_energy);
                        if (batch_file) {
                            // Fields 1 and 3 each have their own heat of formation routine. For
                            // any other field the summary column is left blank unless
                            // hof_available() says there is a value.
                            if (field_id == 1)
                                eheat();
                            else if (field_id == 3)
                                eheatMM3();
                            else
                                forget_foreign_hof();
                            summary_field(summary, fixed_text(total_energy, 4), 10);
                            // TKF and MM3 withhold a sum that lacks increments.
                            summary_field(summary,
                                          hof_available() ? fixed_text(heat_of_formation, 3)
                                          : field_id == 1 || field_id == 3
                                              ? std::string("Parameters Unavailable")
                                              : std::string(),
                                          8);
                        }
                        show_results();
                        emit updateScreen();
                        if (!write_structure(i)) {
                            end_calculation();
                            break;
                        }
                    }
                }
                end_calculation();
            }
            if (batch_surf) {
                double area = 0.0, volume = 0.0;
                // Comes after the minimisation, so it measures the coordinates then in the store.
                // The results arrive through the two pointers and are used only if complete()
                // confirms them.
                auto calc = std::make_unique<Connolly>(atom, 1, 1.4, &area, &volume);
                if (calc->complete()) {
                    if (batch_file) {
                        summary_field(summary, fixed_text(area, 3), 10);
                        summary_field(summary, fixed_text(volume, 3), 10);
                    }
                } else {
                    notes.note(QStringLiteral("Area/Volume Results"),
                               QStringLiteral("The surface area and volume could not be "
                                              "computed for this structure."));
                }
            }
            if (batch_file)
                summary << std::endl;
            // With minimisation on, writing belongs to the branch above; without this test a
            // structure would be written twice, and a collapsed one would be written after all.
            if (batch_format && !batch_min && !write_structure(i))
                break;
            ++done;
            if (outputWindow)
                outputWindow->yield();
            // Checked after the count goes up: a stop noticed here still leaves this structure
            // counted as done, unlike one that interrupts the minimiser.
            poll_stop();
            if (STOP_JOB == 1) {
                stopped = true;
                break;
            }
        }
        if (writes) {
            // Taken off before the commit, so no later record can reach `output`.
            finfo->set_record_sink(std::string(), nullptr);
            // A stopped batch keeps the structures it had written. With none written the old file
            // stays untouched, even if its text was already copied for an append. QSaveFile
            // refuses the commit if one of its writes failed.
            if (written > 0) {
                if (!output.commit())
                    notes.note(QStringLiteral("Write Error"),
                               QStringLiteral("%1 could not be written: %2")
                                   .arg(writePath, output.errorString()));
            } else {
                output.cancelWriting();
            }
        }
        if (batch_file) {
            // Closing flushes the buffer, and the fail state is sticky, so this one test also
            // catches errors from earlier lines.
            summary.close();
            if (summary.fail())
                notes.note(QStringLiteral("Write Error"),
                           QStringLiteral("The summary file could not be completed."));
        }

        // The failures, with the structure each belongs to, go to the log.
        std::ofstream log(log_name(), std::ios::app);
        if (log.is_open() && !notes.notes.empty()) {
            log << std::endl << "Batch Messages " << std::endl;
            for (const auto& nt : notes.notes)
                log << "Structure " << nt.structure << ": " << nt.title.toStdString() << ": "
                    << nt.text.simplified().toStdString() << std::endl;
        }
        if (outputWindow) {
            QString end = QStringLiteral("%1 of %2 structures processed").arg(done).arg(
                finfo->get_numstr());
            if (stopped)
                end += QStringLiteral(", stopped");
            outputWindow->text(end);
        }
        // One message for all of them, once the batch is over.
        batch_notes.clear();
        // Copied out because `notes` ends with this block. simplified() folds line breaks, so each
        // note takes one line in the joined message.
        for (const auto& nt : notes.notes)
            batch_notes.push_back(
                QStringLiteral("Structure %1: %2").arg(nt.structure).arg(nt.text.simplified()));
    }
    batch_done = done;
    batch_stopped = stopped;
    if (!batch_notes.isEmpty()) {
        QString text;
        if (writeFailed)
            text = QStringLiteral("The batch ended early.\n");
        text += batch_notes.join(QLatin1Char('\n'));
        prompt::warning(QString::fromLatin1(kTitle), text);
    }

    // Put back in the reverse sense of the saving above. The restraints are assigned into the
    // existing object, so pointers to it stay valid, and the bonds are generated last, from the
    // restored atoms.
    atom->restore_store(savedStore);
    if (fixed && savedFixed)
        *fixed = *savedFixed;
    finfo->set_write_file(writeName, writePath, writeType);
    finfo->set_append(firstAppend);
    atom->generate_bonds();
}
