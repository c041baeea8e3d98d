/*
 * Fills the live parameter tables from a file, or from a stored image of it, and copies them to
 * and from one snapshot per force field. read_field reads a file, judges it and saves the result
 * under its field id; get_parameters makes a snapshot live, first reading the file if defer_field
 * had postponed it. Both work through the same live tables, so a read replaces whatever they held.
 * The settings behind field_k are saved and loaded with the tables, but zero_data does not reset
 * them.
 */
#include "params/param.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QString>

#include "model/prompt.h"
#include "params/added_par.h"
#include "params/angle_k.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/charge_k.h"
#include "params/crossterm_k.h"
#include "params/ehpara_k.h"
#include "params/field.h"
#include "params/paramimage.h"
#include "params/torsion_k.h"
#include "params/vdw_k.h"

// Members are initialised in declaration order, so Added_Par receives `this` while field_k and the
// plain table pointers are still unset; its constructor must not read them.
Parameters::Parameters(ForceField* field)
    : atom_own(std::make_unique<Atom_k>()),
      bond_own(std::make_unique<Bond_k>()),
      angle_own(std::make_unique<Angle_k>()),
      charge_own(std::make_unique<Charge_k>()),
      vdw_own(std::make_unique<Vdw_k>()),
      torsion_own(std::make_unique<Torsion_k>()),
      crossterm_own(std::make_unique<Crossterm_k>()),
      eheat_own(std::make_unique<Eheat_k>()),
      added_own(std::make_unique<Added_Par>(this)),
      field_k(field),
      atom_k(atom_own.get()),
      bond_k(bond_own.get()),
      angle_k(angle_own.get()),
      charge_k(charge_own.get()),
      vdw_k(vdw_own.get()),
      torsion_k(torsion_own.get()),
      crossterm_k(crossterm_own.get()),
      eheat_k(eheat_own.get()),
      add_par(added_own.get())
{
}

// Defined here, where the table classes are complete, because unique_ptr cannot delete types that
// the header only declares.
Parameters::~Parameters() = default;

int Parameters::readfile(const std::string& filename)
{
    zero_data();
    const paramimage::Source src =
        paramimage::enabled() ? paramimage::examine(filename) : paramimage::Source{};
    if (read_tables_image(src))
        return 1;
    ReadNotes notes;
    if (!read_datafile(filename, &notes))
        return 0;
    // Only a read that reported nothing is worth keeping: the report of a
    // faulty file is to be seen at every start-up until the file is mended.
    if (src.ok && notes.clean)
        write_tables_image(src, notes);
    return 1;
}

void Parameters::zero_data()
{
    atom_k->clear();
    bond_k->clear();
    angle_k->clear();
    charge_k->clear();
    vdw_k->clear();
    torsion_k->clear();
    crossterm_k->clear();
    eheat_k->clear();
}

void Parameters::save_parameters(int id)
{
    if (field_k)
        field_k->save_field_units(id);
    atom_k->save_parameters(id);
    bond_k->save_parameters(id);
    angle_k->save_parameters(id);
    charge_k->save_parameters(id);
    vdw_k->save_parameters(id);
    torsion_k->save_parameters(id);
    crossterm_k->save_parameters(id);
    eheat_k->save_parameters(id);
}

void Parameters::defer_field(int id, const std::string& path, const std::string& name)
{
    deferred.push_back({id, path, name});
}

void Parameters::read_field(int id, const std::string& path, const std::string& name)
{
    bool usable = true;
    if (readfile(path) == 0) {
        prompt::information("ReadPRM", QString("Unable to read %1!").arg(QString::fromStdString(name)));
        usable = false;
    } else {
        std::string why = unusable_reason();
        if (why.empty() && !line_end)
            why = "the file ends inside a line, so it was cut short";
        if (!why.empty()) {
            prompt::warning("ReadPRM", QString("%1 cannot serve its force field (%2); the "
                                               "field is not offered.")
                                           .arg(QString::fromStdString(name),
                                                QString::fromStdString(why)));
            // Rows read before the fault was found must not reach the snapshot, so the tables are
            // emptied ahead of the save below. Header values already read stay in the settings and
            // are saved.
            zero_data();
            usable = false;
        }
    }
    set_field_usable(id, usable);
    // Runs after a failure too, so that the field's snapshot ends up empty rather than keeping
    // rows saved earlier.
    save_parameters(id);
}

void Parameters::get_parameters(int id)
{
    const auto it = std::find_if(deferred.begin(), deferred.end(),
                                 [id](const Deferred& d) { return d.id == id; });
    if (it != deferred.end()) {
        // Copied because erase invalidates the iterator. Erasing before the read means the file is
        // tried once, even when it proves unusable.
        const Deferred d = *it;
        deferred.erase(it);
        // A header keyword missing from the file keeps the current setting, so the field's own
        // settings must replace those of the previous field before the read.
        if (field_k)
            field_k->get_field_units(id);
        // Reading the file empties the live pi atoms; the fields that keep
        // them from the field before (MMFF94, OPLS-AA, OPLS-UA) must find
        // them as they would have had every file been read at start-up.
        std::vector<Atom_k::PiAtomRow> kept = atom_k->live_piatoms();
        read_field(id, d.path, d.name);
        // Put back only after read_field has saved, so the snapshot holds the pi atoms of the file
        // and not the kept ones.
        atom_k->set_live_piatoms(std::move(kept));
    }
    if (field_k)
        field_k->get_field_units(id);
    atom_k->get_parameters(id);
    bond_k->get_parameters(id);
    angle_k->get_parameters(id);
    charge_k->get_parameters(id);
    vdw_k->get_parameters(id);
    torsion_k->get_parameters(id);
    crossterm_k->get_parameters(id);
    eheat_k->get_parameters(id);
}

// With icount 3, v = {2.0, 0.5, 1.0} and s = {-2, 3, 0} become v = {0.0, 2.0, 0.5} and s = {0, -1,
// 1}: the first pair moves to slot 1 with phase -1, the second to slot 2 with phase 1, and the
// third is dropped.
void Parameters::torphase(int icount, double* v, int* s)
{
    if (icount <= 0)
        return;
    // The result is written over the input, and a pair may land in a slot not yet read, so
    // everything is copied out first.
    std::vector<double> amp(v, v + icount);
    std::vector<int> per(icount), phase(icount);
    for (int i = 0; i < icount; ++i) {
        // Periodicities beyond the count are dropped below; the negation of
        // the most negative int would overflow.
        per[i] = (s[i] < -icount || s[i] > icount) ? 0 : (s[i] < 0 ? -s[i] : s[i]);
        phase[i] = s[i] > 0 ? 1 : -1;
        v[i] = 0.0;
        s[i] = 0;
    }
    for (int i = 0; i < icount; ++i) {
        const int k = per[i];
        if (k != 0 && k <= icount) {
            v[k - 1] = amp[i];
            s[k - 1] = phase[i];
        }
    }
}

std::string Parameters::unusable_reason() const
{
    if (atom_k->get_natomtype() == 0)
        return "no atom types";
    // The counts are summed, so rows in one of these tables are enough.
    if (bond_k->get_nbnd() + bond_k->get_nbnd3() + bond_k->get_nbnd4() + bond_k->get_nbnd5() == 0)
        return "no bond parameters";
    if (angle_k->get_nang() + angle_k->get_nang3() + angle_k->get_nang4() + angle_k->get_nang5() ==
        0)
        return "no angle parameters";
    if (torsion_k->get_ntor() + torsion_k->get_ntor4() + torsion_k->get_ntor5() == 0)
        return "no torsion parameters";
    if (vdw_k->get_nvdw() + vdw_k->get_nvdw_mmff() == 0)
        return "no van der Waals parameters";
    // Tested last, so an empty table is named ahead of a missing end line. A missing final line
    // end is not tested here; read_field adds that check.
    if (!ended)
        return "the file has no end line, so it was cut short";
    return std::string();
}

bool Parameters::field_usable(int id) const
{
    return std::find(unusable_fields.begin(), unusable_fields.end(), id) == unusable_fields.end();
}

void Parameters::set_field_usable(int id, bool usable)
{
    // Removing the id first keeps it in the list at most once, however often a field is marked.
    unusable_fields.erase(std::remove(unusable_fields.begin(), unusable_fields.end(), id),
                          unusable_fields.end());
    if (!usable)
        unusable_fields.push_back(id);
}
