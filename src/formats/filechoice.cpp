// File choice through the prompt interface, the remembered filters and
// folders, the recent-file list and its settings.
#include "formats/files.h"

#include "model/prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const char* const kOrganisation = "BriskoSoftware";
const char* const kApplication = "Zintary10";

// The types the Open command offers, in the order of its filter list.
const int kOpenTypes[]
    = {ftype::ZNT,           ftype::SDF,           ftype::MOL2,          ftype::XYZ,
       ftype::PDB,           ftype::MM3,           ftype::TINKER,        ftype::SMILES,
       ftype::CML,           ftype::GAUSS_INPUT,   ftype::GAUSS_OUTPUT,  ftype::GAUSS_FCHK,
       ftype::GAUSS_CUBE,    ftype::ADF_OUTPUT,    ftype::MOPAC_INPUT,   ftype::MOPAC_ARCHIVE,
       ftype::MOPAC_AUX,     ftype::MOPAC_OUTPUT,  ftype::GAMESS_INPUT,  ftype::GAMESS_OUTPUT,
       ftype::NWCHEM_INPUT,  ftype::NWCHEM_OUTPUT, ftype::TURBOMOLE,     ftype::CIF,
       ftype::GAUSS_CONTROL, ftype::VIBRATION,     ftype::TURBOMOLE_VIB, ftype::CHEMDRAW_CDX,
       ftype::CHEMDRAW_CDXML};

// The name patterns of a dialog filter ("SDF (*.sdf *.mol)" gives *.sdf
// and *.mol).
QStringList patterns_of(const QString& filter)
{
    const int open = filter.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    QString inside = filter.mid(open + 1);
    inside.remove(QLatin1Char(')'));
    return inside.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool name_matches(const QString& filter, const QString& fileName)
{
    return QDir::match(patterns_of(filter), fileName);
}

}  // namespace

QString Finfo::all_readable_filter()
{
    QStringList all;
    for (int t : kOpenTypes)
        for (const QString& p : patterns_of(ftype_to_filter(t)))
            if (!all.contains(p))
                all << p;
    return QStringLiteral("All Structure Files (%1)").arg(all.join(QLatin1Char(' ')));
}

int Finfo::ftype_of_name(const QString& path, const QStringList& filters, const QString& chosen)
{
    const QString name = QFileInfo(path).fileName();
    // The chosen filter settles names that several formats share (*.out,
    // *.xyz, *.inp) when it fits the name; otherwise the first listed
    // format whose patterns fit it.
    if (!chosen.isEmpty() && chosen != all_readable_filter() && name_matches(chosen, name)) {
        const int t = filter_to_ftype(chosen);
        if (t != ftype::UNKNOWN)
            return t;
    }
    for (const QString& f : filters) {
        if (f == all_readable_filter() || !name_matches(f, name))
            continue;
        const int t = filter_to_ftype(f);
        if (t != ftype::UNKNOWN)
            return t;
    }
    return ftype::UNKNOWN;
}

QString Finfo::get_readfileName(const QString& title, const QStringList& filters, int* type)
{
    QString result;
    if (type)
        *type = -1;
    QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication));
    // A dialog that offers every structure file opens on that filter: under
    // the last one chosen the folder may look empty.
    const QString filter = filters.contains(all_readable_filter())
                               ? all_readable_filter()
                               : settings.value(QStringLiteral("Read Molecule Filter")).toString();
    const QString dir = settings.value(QStringLiteral("Read Molecule Path")).toString();
    const prompt::FileChoice c = prompt::openFile(title, dir, filters, filter);
    if (!c.accepted || c.name.isEmpty())
        return result;
    settings.setValue(QStringLiteral("Read Molecule Filter"), c.filter);
    settings.setValue(QStringLiteral("Read Molecule Path"), QFileInfo(c.name).absolutePath());
    // The file's name says what it holds; the filter only decides when the
    // name fits none of the formats offered.
    int t = ftype_of_name(c.name, filters, c.filter);
    if (t == ftype::UNKNOWN && c.filter != all_readable_filter())
        t = filter_to_ftype(c.filter);
    // A caller that takes no type reads the file in its own way, under
    // filters of its own.
    if (t == ftype::UNKNOWN && !type)
        return c.name;
    if (t == ftype::UNKNOWN) {
        prompt::warning(title, QStringLiteral("The kind of file cannot be told from the name %1. "
                                              "Choose its format in the list of file types.")
                                   .arg(QFileInfo(c.name).fileName()));
        return result;
    }
    result = c.name;
    if (type)
        *type = t;
    return result;
}

QString Finfo::get_writefileName(const QString& title, const QStringList& filters, int* type)
{
    QString result;
    if (type)
        *type = -1;
    QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication));
    const QString filter = settings.value(QStringLiteral("Save Molecule Filter")).toString();
    // A save starts beside the file on screen, when there is one.
    const QString dir = !full_read_name.isEmpty() && QFileInfo(full_read_name).isFile()
                            ? QFileInfo(full_read_name).absolutePath()
                            : settings.value(QStringLiteral("Save Molecule Path")).toString();
    const prompt::FileChoice c = prompt::saveFile(title, dir, filters, filter);
    if (!c.accepted || c.name.isEmpty())
        return result;
    result = c.name;
    settings.setValue(QStringLiteral("Save Molecule Filter"), c.filter);
    settings.setValue(QStringLiteral("Save Molecule Path"), QFileInfo(result).absolutePath());
    int t = filter_to_ftype(c.filter);
    // Only the file's own name decides whether it has an extension.
    if (!QFileInfo(result).fileName().contains(QLatin1Char('.'))) {
        result = set_extension(result, t);
    } else {
        // A name that says its format is saved in it, whatever filter the
        // list happened to show.
        const int named = ftype_of_name(result, filters, c.filter);
        if (named != ftype::UNKNOWN)
            t = named;
    }
    // The answer to the question holds for this save only.
    append = false;
    if (QFileInfo::exists(result)) {
        const QStringList buttons{QStringLiteral("Cancel"), QStringLiteral("Overwrite"),
                                  QStringLiteral("Append")};
        const int answer = prompt::choice(
            title, QStringLiteral("The file exists. Do you want to overwrite or append?"), buttons,
            0);
        if (answer == 2) {
            append = true;
        } else if (answer != 1) {
            return QString();
        }
    }
    if (type)
        *type = t;
    return result;
}

bool Finfo::get_readfile_single()
{
    QStringList filters{all_readable_filter()};
    for (int t : kOpenTypes)
        filters << ftype_to_filter(t);
    int type = -1;
    const QString path = get_readfileName(QStringLiteral("Read Structure File"), filters, &type);
    if (path.isEmpty())
        return false;
    set_read_file(QFileInfo(path).fileName(), path, type);
    if (type == ftype::GAUSS_OUTPUT) {
        const int t = checkFileFormat(path);
        if (t != type)
            set_read_file(QFileInfo(path).fileName(), path, t);
    }
    // The recent list takes the file once it has been read (get_readfile_name).
    check_numstr();
    return true;
}

void Finfo::set_recent_file(const QString& name, const QString& path, int type)
{
    if (num_recent > 5)
        num_recent = 5;
    // The file read last heads the list; one read before moves up to it.
    int from = num_recent < 5 ? num_recent : 4;
    for (int i = 0; i < num_recent; ++i) {
        if (recent_full_name[i] == path) {
            from = i;
            break;
        }
    }
    if (from == num_recent)
        ++num_recent;
    for (int i = from; i > 0; --i) {
        recent_name[i] = recent_name[i - 1];
        recent_full_name[i] = recent_full_name[i - 1];
        recent_type[i] = recent_type[i - 1];
    }
    recent_name[0] = name;
    recent_full_name[0] = path;
    recent_type[0] = type;
}

void Finfo::get_recent_file(int i, QString& name, QString& path, int& type) const
{
    if (i < 0 || i > 4)
        return;
    name = recent_name[i];
    path = recent_full_name[i];
    type = recent_type[i];
}

int Finfo::get_recent_type(const QString& path) const
{
    for (int i = 0; i < 5; ++i)
        if (recent_full_name[i] == path)
            return recent_type[i];
    return -1;
}

void Finfo::readSettings(QSettings& settings)
{
    recentFiles = settings.value(QStringLiteral("recentFiles")).toStringList();
    recentFileTypes = settings.value(QStringLiteral("recentFileTypes")).toStringList();
    for (int i = 0; i < recentFiles.size() && i < 5; ++i)
        recent_full_name[i] = recentFiles[i];
    for (int i = 0; i < recentFileTypes.size() && i < 5; ++i)
        recent_type[i] = recentFileTypes[i].toInt();
    num_recent = std::min(static_cast<int>(recentFiles.size()), 5);
    for (int i = 0; i < num_recent; ++i)
        recent_name[i] = QFileInfo(recent_full_name[i]).fileName();
}

void Finfo::writeSettings(QSettings& settings)
{
    recentFiles.clear();
    recentFileTypes.clear();
    for (int i = 0; i < 5; ++i) {
        if (recent_full_name[i].isEmpty())
            continue;
        recentFiles << recent_full_name[i];
        recentFileTypes << QString::number(recent_type[i]);
    }
    settings.setValue(QStringLiteral("recentFiles"), recentFiles);
    settings.setValue(QStringLiteral("recentFileTypes"), recentFileTypes);
}
