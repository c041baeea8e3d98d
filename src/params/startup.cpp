#include "params/startup.h"

#include <QString>

#include "model/prompt.h"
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
        if (p->readfile(path) == 0)
            prompt::information("ReadPRM", QString("Unable to read %1!").arg(f.name));
        p->save_parameters(f.id);
    }
    ff->set_field(ffid::MMFF94);
    p->get_parameters(ffid::MMFF94);
}
