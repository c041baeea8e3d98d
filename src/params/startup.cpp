#include "params/startup.h"

#include <QString>

#include <fstream>

#include "model/prompt.h"
#include "params/field.h"
#include "params/param.h"

namespace {

// Whether the file's last byte ends a line (an empty file does not).
bool ends_with_line_end(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0)
        return false;
    in.seekg(-1, std::ios::end);
    const int c = in.get();
    return c == '\n' || c == '\r';
}

}  // namespace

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
        bool usable = true;
        if (p->readfile(path) == 0) {
            prompt::information("ReadPRM", QString("Unable to read %1!").arg(f.name));
            usable = false;
        } else {
            std::string why = p->unusable_reason();
            if (why.empty() && !ends_with_line_end(path))
                why = "the file ends inside a line, so it was cut short";
            if (!why.empty()) {
                prompt::warning("ReadPRM", QString("%1 cannot serve its force field (%2); the "
                                                   "field is not offered.")
                                               .arg(f.name, QString::fromStdString(why)));
                p->zero_data();
                usable = false;
            }
        }
        p->set_field_usable(f.id, usable);
        p->save_parameters(f.id);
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
