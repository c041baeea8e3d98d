#include "params/startup.h"

#include <QString>

#include "model/prompt.h"
#include "params/atom_k.h"
#include "params/field.h"
#include "params/param.h"

void load_startup_parameters(ForceField* ff, Parameters* p, const std::string& dir)
{
    struct File {
        const char* name;
        int id;
    };
    static const File files[] = {
        {"tkfconst.prm", ffid::TKF},  {"mm3.prm", ffid::MM3},       {"mmff94.prm", ffid::MMFF94},
        {"oplsaa.prm", ffid::OPLSAA}, {"oplsua.prm", ffid::OPLSUA},
    };
    for (const File& f : files) {
        const std::string path = dir.empty() ? std::string(f.name) : dir + "/" + f.name;
        if (f.id == ffid::MMFF94) {
            p->read_field(f.id, path, f.name);
            continue;
        }
        // The other files are looked over now (what typing and the field
        // menu need: their atom types, settings and whether they can serve)
        // and read whole when their field is first made current.
        p->atom_k->clear();
        const Parameters::Survey s = p->survey_datafile(path);
        bool usable = true;
        if (!s.opened) {
            prompt::information("ReadPRM", QString("Unable to read %1!").arg(f.name));
            usable = false;
        } else {
            std::string why = Parameters::unusable_reason(s);
            if (why.empty() && !s.line_end)
                why = "the file ends inside a line, so it was cut short";
            if (!why.empty()) {
                prompt::warning("ReadPRM", QString("%1 cannot serve its force field (%2); the "
                                                   "field is not offered.")
                                               .arg(f.name, QString::fromStdString(why)));
                p->atom_k->clear();
                usable = false;
            }
        }
        p->set_field_usable(f.id, usable);
        if (p->field_k)
            p->field_k->save_field_units(f.id);
        p->atom_k->save_parameters(f.id);
        if (usable)
            p->defer_field(f.id, path, f.name);
    }
    // MMFF94 is current, unless its file could not serve; then the first
    // field that can.
    int current = ffid::MMFF94;
    if (!p->field_usable(current))
        for (const File& f : files)
            if (p->field_usable(f.id)) {
                current = f.id;
                break;
            }
    ff->set_field(current);
    p->get_parameters(current);
}
