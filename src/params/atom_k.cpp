#include "params/atom_k.h"

#include "model/elements.h"
#include "params/field.h"
#include "params/tables.h"

using partable::column_or;
using partable::first_row;
using partable::has_row;

namespace {

using Rows = std::vector<Atom_k::AtomTypeRow>;

int default_type(const Rows& rows, const std::string& symbol, int absent)
{
    for (const Atom_k::AtomTypeRow& r : rows)
        if (r.symbol == symbol)
            return r.key;
    return absent;
}

}  // namespace

void Atom_k::clear()
{
    live = atom_def_full{};
    changed();
}

void Atom_k::make_atom_constant(int type, const std::string& symbol, const std::string& description,
                                int number, double weight, int ligands, int tclass, int valency,
                                int tclass1)
{
    if (has_row(live.types, type))
        return;
    AtomTypeRow r;
    r.key = type;
    r.symbol = symbol;
    r.description = description;
    r.number = number;
    r.weight = weight;
    r.ligands = ligands;
    r.valency = valency;
    r.tclass = tclass;
    r.tclass1 = tclass1;
    live.types.push_back(r);
    changed();
}

void Atom_k::make_piatom_constant(int kat, int qp, double q, double ion, double emz, double zor,
                                  double zz, double w1, double w2, double w3)
{
    if (has_row(live.pi, kat))
        return;
    live.pi.push_back(PiAtomRow{kat, qp, q, ion, emz, zor, zz, w1, w2, w3});
    forget();
}

void Atom_k::save_parameters(int id)
{
    partable::save_by_field(id, *this);
}

void Atom_k::get_parameters(int id)
{
    partable::restore_by_field(id, *this);
}

const Atom_k::atom_def* Atom_k::snapshot(int id) const
{
    switch (id) {
        case ffid::TKF: return &tkf_atom_def;
        case ffid::MM3: return &mm3_atom_def;
        case ffid::MMFF94: return &mmff_atom_def;
        case ffid::OPLSUA: return &oplsua_atom_def;
        case ffid::OPLSAA: return &opls_atom_def;
        default: return nullptr;
    }
}

int Atom_k::get_valency(int t) const
{
    return live_column(t, &AtomTypeRow::valency, -1);
}
int Atom_k::get_tclass(int t) const
{
    return live_column(t, &AtomTypeRow::tclass, -1);
}
int Atom_k::get_tclass1(int t) const
{
    return live_column(t, &AtomTypeRow::tclass1, -1);
}
int Atom_k::get_number(int t) const
{
    return live_column(t, &AtomTypeRow::number, -1);
}
int Atom_k::get_ligands(int t) const
{
    return live_column(t, &AtomTypeRow::ligands, -1);
}
double Atom_k::get_weight(int t) const
{
    return live_column(t, &AtomTypeRow::weight, 0.0);
}
std::string Atom_k::get_symbol(int t) const
{
    return live_column(t, &AtomTypeRow::symbol, std::string());
}
std::string Atom_k::get_description(int t) const
{
    return live_column(t, &AtomTypeRow::description, std::string());
}

int Atom_k::get_def_tkf_ligands(int t) const
{
    return column_or(tkf_atom_def.types, t, &AtomTypeRow::ligands, -1);
}
int Atom_k::get_def_tkf_valency(int t) const
{
    return column_or(tkf_atom_def.types, t, &AtomTypeRow::valency, -1);
}
int Atom_k::get_def_tkf_number(int t) const
{
    return column_or(tkf_atom_def.types, t, &AtomTypeRow::number, -1);
}
double Atom_k::get_def_tkf_weight(int t) const
{
    return column_or(tkf_atom_def.types, t, &AtomTypeRow::weight, 0.0);
}
std::string Atom_k::get_def_tkf_symbol(int t) const
{
    return column_or(tkf_atom_def.types, t, &AtomTypeRow::symbol, std::string());
}

std::string Atom_k::tkf_get_description(int t) const
{
    return column_or(tkf_atom_def.types, t, &AtomTypeRow::description, std::string());
}
std::string Atom_k::mm3_get_description(int t) const
{
    return column_or(mm3_atom_def.types, t, &AtomTypeRow::description, std::string());
}
std::string Atom_k::mmff_get_description(int t) const
{
    return column_or(mmff_atom_def.types, t, &AtomTypeRow::description, std::string());
}
std::string Atom_k::oplsaa_get_description(int t) const
{
    return column_or(opls_atom_def.types, t, &AtomTypeRow::description, std::string());
}
std::string Atom_k::oplsua_get_description(int t) const
{
    return column_or(oplsua_atom_def.types, t, &AtomTypeRow::description, std::string());
}

int Atom_k::tkf_get_type(int t) const
{
    return column_or(tkf_atom_def.types, t, &AtomTypeRow::key, 0);
}
int Atom_k::mm3_get_type(int t) const
{
    return column_or(mm3_atom_def.types, t, &AtomTypeRow::key, 0);
}
int Atom_k::mmff_get_type(int t) const
{
    return column_or(mmff_atom_def.types, t, &AtomTypeRow::key, 0);
}
int Atom_k::oplsaa_get_type(int t) const
{
    return column_or(opls_atom_def.types, t, &AtomTypeRow::key, 0);
}
int Atom_k::oplsua_get_type(int t) const
{
    return column_or(oplsua_atom_def.types, t, &AtomTypeRow::key, 0);
}

int Atom_k::is_tkf_piatom(int t) const
{
    return has_row(tkf_atom_def.pi, t) ? 1 : 0;
}
int Atom_k::is_mm3_piatom(int t) const
{
    return has_row(mm3_atom_def.pi, t) ? 1 : 0;
}

std::string Atom_k::get_typename(int t, int id) const
{
    const atom_def* d = snapshot(id);
    if (!d)
        return std::string();
    const AtomTypeRow* r = first_row(d->types, t);
    // The element table answers "" for a number outside 1..104.
    return r ? get_element_name(r->number) : std::string();
}

int Atom_k::get_default_tkf_type(const std::string& s) const
{
    return default_type(tkf_atom_def.types, s, 1);
}
int Atom_k::get_default_mm3_type(const std::string& s) const
{
    return default_type(mm3_atom_def.types, s, 1);
}
int Atom_k::get_default_mmff_type(const std::string& s) const
{
    return default_type(mmff_atom_def.types, s, 1);
}
int Atom_k::get_default_opls_type(const std::string& s) const
{
    return default_type(opls_atom_def.types, s, 1);
}
int Atom_k::get_default_oplsua_type(const std::string& s) const
{
    return default_type(oplsua_atom_def.types, s, 0);
}

const std::vector<Atom_k::AtomTypeRow>& Atom_k::snapshot_rows(int id) const
{
    static const std::vector<AtomTypeRow> none;
    switch (id) {
    case 1:
        return tkf_atom_def.types;
    case 3:
        return mm3_atom_def.types;
    case 7:
        return mmff_atom_def.types;
    case 8:
        return oplsua_atom_def.types;
    case 9:
        return opls_atom_def.types;
    default:
        return none;
    }
}
