#include "qm/batch_submit.h"

#include "formats/files.h"
#include "formats/textfile.h"
#include "model/Tokenizer.h"
#include "model/atom.h"
#include "params/field.h"
#include "perception/addHydrogen.h"
#include "qm/gControl.h"
#include "qm/qmfiles.h"

#include <QFileInfo>

#include <algorithm>
#include <sstream>

namespace batch_submit {

namespace {

QString file_part(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString extension_of(const QString& path)
{
    const QString name = file_part(path);
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

}  // namespace

Naming input_naming(const QString& save, const QString& defaultExt)
{
    const QString ext = extension_of(save);
    if (ext.isEmpty())
        return {save + defaultExt, defaultExt};
    return {save, ext};
}

QString conformer_name(const QString& path, const QString& ext, int i)
{
    return path.left(path.size() - ext.size()) + QStringLiteral("_c") + QString::number(i) + ext;
}

Checkpoint checkpoint_naming(const QString& dialogText, const QString& jobFile, bool ticked)
{
    QString k = dialogText.isEmpty() ? jobFile : dialogText;
    const QString n = file_part(k);
    const int dot = n.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        k += QStringLiteral(".chk");
    } else {
        const int at = k.size() - n.size() + dot;
        if (ticked) {
            const QString ext = n.mid(dot);
            if (ext == QLatin1String(".gjf") || ext == QLatin1String(".com"))
                k = k.left(at) + QStringLiteral(".chk");
        } else {
            k = k.left(at) + QStringLiteral(".chk") + k.mid(at + 4);
        }
    }
    return {k, extension_of(k)};
}

double title_energy(const std::string& title)
{
    if (title.find("Energy:") == std::string::npos)
        return 0.0;
    Tokenizer tok;
    tok.set(title);
    const std::vector<std::string> w = tok.split();
    if (w.size() <= 3)
        return 0.0;
    std::istringstream in(w[3]);
    double e = 0.0;
    if (!(in >> e))
        return 0.0;
    return e;
}

Outcome submit(Finfo& hub, gControl& store, const Job& job)
{
    Outcome out;
    Atom* atom = hub.atom;
    const Atom::Saved screen = atom->save_store();
    const bool tkf = hub.ffield && hub.ffield->get_type() == 1;
    const bool unitedAtom = hub.ffield && hub.ffield->get_type() == 8;
    const QString defaultExt = job.program == Gaussian ? QStringLiteral(".gjf")
                               : job.program == Gamess ? QStringLiteral(".gms")
                               : job.program == Turbomole ? QStringLiteral(".xyz")
                                                          : QString();
    const Naming n = input_naming(job.save_path, defaultExt);
    out.path = n.path;
    // GAMESS and TURBOMOLE jobs are always one file per structure.
    const bool oneFile =
        job.file_type == OneFile && (job.program == Mopac || job.program == Gaussian);
    hub.set_append(false);

    const QString jobFile = file_part(n.path);
    const Checkpoint ck = checkpoint_naming(job.checkpt, jobFile, job.chkpt);
    int nconf = 0;
    for (bool u : job.use)
        nconf += u ? 1 : 0;
    if (job.program == Gaussian)
        store.init();

    int m = 0;
    for (std::size_t i = 0; i < job.use.size() && out.ok; ++i) {
        if (!job.use[i])
            continue;
        atom->init();
        if (!hub.readfile(static_cast<int>(i) + 1) || atom->get_natom() <= 0) {
            out.ok = false;
            break;
        }
        const std::string title = atom->get_struct_title();
        const QString file = oneFile ? n.path : conformer_name(n.path, n.ext, static_cast<int>(i));
        const std::string path = textfile::spath(file);
        bool written = false;
        switch (job.program) {
        case Mopac:
            written
                = qmfiles::write_mopac(hub, path, atom, job.key1, job.key2, title, job.cartesian);
            if (job.key2.find("FORCE") != std::string::npos)
                ++out.jobs;
            break;
        case Gaussian: {
            // Every input carries a complete set of hydrogens; the lone pairs
            // that TKF adds with them are not atoms of the quantum job.
            // Under the united-atom field no hydrogens would come back.
            if (!unitedAtom) {
                atom->addH->hdelete(0);
                atom->hadd();
                if (tkf)
                    atom->addH->hdelete(1);
            }
            if (m == 0) {
                store.set_natom(atom->get_natom());
                store.copyAtom();
                store.set_gauss_job_file(jobFile.toStdString());
                store.set_gaussian_data(job.route);
                store.set_qm_checkpoint(ck.base.toStdString());
                store.set_nconformer(nconf);
            }
            store.set_mm_energy(m, title_energy(title));
            store.set_conformer_structure(m, atom);
            if (oneFile) {
                hub.set_gaussTitle(title);
                store.set_conformer_checkpoint(m, ck.base.toStdString());
                if (m > 0) {
                    // Each later job is a linked job of its own with the
                    // Link 0 lines and the route of the first.
                    std::string head = "--Link1--\n";
                    if (hub.chkpt)
                        head += hub.chk_file + '\n';
                    if (hub.p_mem)
                        head += hub.memText + '\n';
                    if (hub.p_proc)
                        head += hub.procText + '\n';
                    head += hub.keywords + "\n\n";
                    QString why;
                    if (!textfile::write(path, head, true, false, &why)) {
                        textfile::write_error(path, why);
                        break;
                    }
                }
            } else {
                const QString ki = conformer_name(ck.base, ck.ext, static_cast<int>(i));
                store.set_conformer_checkpoint(m, ki.toStdString());
                hub.set_chkfile(ki.toStdString());
            }
            written = qmfiles::write_gauss(hub, path, atom);
            break;
        }
        case Gamess:
            written = qmfiles::write_gamess(hub, path, atom, job.control, job.system, job.basis,
                                            job.guess, job.solvent, job.other,
                                            QString::fromStdString(title));
            break;
        default:
            written = hub.write_xyz(path);
            break;
        }
        if (!written) {
            out.ok = false;
            break;
        }
        if (!oneFile || out.files.isEmpty())
            out.files << file;
        if (oneFile)
            hub.set_append(true);
        ++out.jobs;
        ++m;
    }
    hub.set_append(false);
    if (job.program == Gaussian && out.ok) {
        out.control_file = n.path.left(n.path.size() - n.ext.size()) + QStringLiteral(".gctrl");
        out.ok = qmfiles::write_gaussjob(hub, textfile::spath(out.control_file), &store);
    }
    atom->init();
    atom->restore_store(screen);
    return out;
}

}  // namespace batch_submit
