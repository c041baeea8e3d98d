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
const int kOpenTypes[] = {1,  2,  5,  3,  4,  8,  25, 6,  7,  14, 15, 17, 40, 38, 11,
                          12, 13, 30, 19, 20, 43, 44, 21, 33, 34, 35, 36, 37, 39};

}  // namespace

QString Finfo::get_readfileName(const QString& title, const QStringList& filters, int* type)
{
    QString result;
    if (type)
        *type = -1;
    QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication));
    const QString filter = settings.value(QStringLiteral("Read Molecule Filter")).toString();
    const QString dir = settings.value(QStringLiteral("Read Molecule Path")).toString();
    const prompt::FileChoice c = prompt::openFile(title, dir, filters, filter);
    if (!c.accepted || c.name.isEmpty())
        return result;
    result = c.name;
    settings.setValue(QStringLiteral("Read Molecule Filter"), c.filter);
    settings.setValue(QStringLiteral("Read Molecule Path"), QFileInfo(result).absolutePath());
    if (type)
        *type = filter_to_ftype(c.filter);
    return result;
}

QString Finfo::get_writefileName(const QString& title, const QStringList& filters, int* type)
{
    QString result;
    if (type)
        *type = -1;
    QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication));
    const QString filter = settings.value(QStringLiteral("Save Molecule Filter")).toString();
    const QString dir = settings.value(QStringLiteral("Save Molecule Path")).toString();
    const prompt::FileChoice c = prompt::saveFile(title, dir, filters, filter);
    if (!c.accepted || c.name.isEmpty())
        return result;
    result = c.name;
    settings.setValue(QStringLiteral("Save Molecule Filter"), c.filter);
    settings.setValue(QStringLiteral("Save Molecule Path"), QFileInfo(result).absolutePath());
    const int t = filter_to_ftype(c.filter);
    // Only the file's own name decides whether it has an extension.
    if (!QFileInfo(result).fileName().contains(QLatin1Char('.')))
        result = set_extension(result, t);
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
    QStringList filters;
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
    for (int i = 0; i < num_recent; ++i) {
        if (recent_full_name[i] == path) {
            recent_type[i] = type;
            return;
        }
    }
    for (int i = 4; i > 0; --i) {
        recent_name[i] = recent_name[i - 1];
        recent_full_name[i] = recent_full_name[i - 1];
        recent_type[i] = recent_type[i - 1];
    }
    recent_name[0] = name;
    recent_full_name[0] = path;
    recent_type[0] = type;
    if (num_recent < 5)
        ++num_recent;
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
