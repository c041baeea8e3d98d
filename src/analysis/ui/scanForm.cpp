// Helpers of the dihedral-driver and scan dialogs (scanForm.h).

#include "analysis/ui/scanForm.h"

#include "formats/files.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

namespace scanform {

bool choose_save_file(Finfo* finfo, QLabel* label, bool& append)
{
    if (!finfo)
        return false;
    // The native filter stands first and the SDF filter second; `type` starts at -1 and is passed
    // by address with them.
    const QStringList filters{Finfo::ftype_to_filter(ftype::ZNT),
                              Finfo::ftype_to_filter(ftype::SDF)};
    int type = -1;
    const QString path =
        finfo->get_writefileName(QStringLiteral("Save Scan Structures"), filters, &type);
    if (path.isEmpty())
        return false;
    // Read only after a path was chosen, so a cancelled dialog leaves the caller's `append` as it
    // was.
    append = finfo->get_append();
    finfo->set_write_file(QFileInfo(path).fileName(), path, type);
    if (label)
        label->setText(path);
    return true;
}

bool read_whole(const QLineEdit* field, int& value)
{
    bool ok = false;
    // Base 10 is fixed, so " 12 " gives 12, while "12.5", "0x1F", an empty field or a number too
    // large for int fails.
    const int v = field->text().trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

bool read_number(const QLineEdit* field, double& value)
{
    bool ok = false;
    // QString reads numbers in the C locale whatever the system setting: "1.5" and "1e-3" pass,
    // "1,5" fails.
    const double v = field->text().trimmed().toDouble(&ok);
    if (ok)
        value = v;
    return ok;
}

}  // namespace scanform
