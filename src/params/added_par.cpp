/*
 * Keeps user-added force-field rows in one list per parameter kind and writes them over the live
 * tables on request. The add_ methods append rows without looking for an equal key, and nothing
 * reaches a live table until update_parameters runs. That method hands each list to the apply
 * template, directly or through a small wrapper, together with the find, update and make methods
 * of the matching table. The rows stay stored afterwards, so they can be applied again once the
 * live tables have been restored. clear_data empties the store and leaves the live tables as they
 * are.
 */
#include "params/added_par.h"

#include "params/param.h"

namespace {

// Zero counts as not positive and gives -1. The size is dropped: periodicities 1, -2, 3 become +1,
// -1, +1, and the term a phase belongs to follows from its position alone.
int phase_of(int periodicity) { return periodicity > 0 ? 1 : -1; }

// Reorders the interleaved (value, periodicity) arguments so that the three values come before the
// three phases. The pairs (0.2, 1), (0.3, -2), (0.1, 3) give 0.2, 0.3, 0.1, then +1, -1, +1, and
// index 0.
Torsion_k::TorsionRow torsion_row(const std::string& pa, double f1, int p1, double f2, int p2,
                                  double f3, int p3, int index = 0)
{
    return {pa, f1, f2, f3, phase_of(p1), phase_of(p2), phase_of(p3), index};
}

// For each stored row: overwrite the live row with its key when there is one,
// append otherwise.
template <class Row, class Find, class Update, class Make>
void apply(const std::vector<Row>& rows, Find find, Update update, Make make)
{
    // The search is made anew for each row, after the rows before it have been written, so the
    // last of several equal keys wins. If a new key is stored with 1.0 and then 2.0, the first row
    // is appended and the second overwrites it with 2.0.
    for (const Row& r : rows) {
        if (find(r.key))
            update(r);
        else
            make(r);
    }
}

// The three member pointers pick the sub-table and must belong to the same one. The signatures are
// shared, so a mixed set such as find_bond3 with update_bond4 would still compile, but would
// search one sub-table and change another.
void apply_bonds(const std::vector<Bond_k::BondRow>& rows, Bond_k& b,
                 bool (Bond_k::*find)(const std::string&) const,
                 void (Bond_k::*update)(const std::string&, double, double),
                 void (Bond_k::*make)(const std::string&, double, double))
{
    apply(
        rows, [&](const std::string& k) { return (b.*find)(k); },
        [&](const Bond_k::BondRow& r) { (b.*update)(r.key, r.s, r.t); },
        [&](const Bond_k::BondRow& r) { (b.*make)(r.key, r.s, r.t); });
}

void apply_dipoles(const std::vector<Bond_k::DipoleRow>& rows, Bond_k& b,
                   bool (Bond_k::*find)(const std::string&) const,
                   void (Bond_k::*update)(const std::string&, double),
                   void (Bond_k::*make)(const std::string&, double))
{
    apply(
        rows, [&](const std::string& k) { return (b.*find)(k); },
        [&](const Bond_k::DipoleRow& r) { (b.*update)(r.key, r.bmom); },
        [&](const Bond_k::DipoleRow& r) { (b.*make)(r.key, r.bmom); });
}

using AngleOp = void (Angle_k::*)(const std::string&, double, double, double, double);

// The row keeps its three angles together in ang, while the Angle_k methods take them one by one
// after the force constant, so they are unpacked here in the order ia, ib, ic.
void apply_angles(const std::vector<Angle_k::AngleRow>& rows, Angle_k& a,
                  bool (Angle_k::*find)(const std::string&) const, AngleOp update, AngleOp make)
{
    apply(
        rows, [&](const std::string& k) { return (a.*find)(k); },
        [&](const Angle_k::AngleRow& r) {
            (a.*update)(r.key, r.con, r.ang.ia, r.ang.ib, r.ang.ic);
        },
        [&](const Angle_k::AngleRow& r) { (a.*make)(r.key, r.con, r.ang.ia, r.ang.ib, r.ang.ic); });
}

using TorsionOp = void (Torsion_k::*)(const std::string&, double, int, double, int, double, int);

// Passes the stored phases s1 to s3, already +1 or -1, in the int places between the values. The
// row's index is not passed on, which is why tordel does not go through here.
void apply_torsions(const std::vector<Torsion_k::TorsionRow>& rows, Torsion_k& t,
                    bool (Torsion_k::*find)(const std::string&) const, TorsionOp update,
                    TorsionOp make)
{
    apply(
        rows, [&](const std::string& k) { return (t.*find)(k); },
        [&](const Torsion_k::TorsionRow& r) {
            (t.*update)(r.key, r.v1, r.s1, r.v2, r.s2, r.v3, r.s3);
        },
        [&](const Torsion_k::TorsionRow& r) {
            (t.*make)(r.key, r.v1, r.s1, r.v2, r.s2, r.v3, r.s3);
        });
}

}  // namespace

// The unnamed int serves to tell this constructor from the public one. It must not call
// clear_data, which builds its empty object through it; that would recurse without end.
Added_Par::Added_Par(Parameters* inP, int) : params(inP) {}

Added_Par::Added_Par(Parameters* inP) : params(inP)
{
    // params must be set before this call, because clear_data hands it to the new object; the
    // initialiser list sees to that.
    clear_data();
}

// Assigns a freshly built store over this one, so a list added to the class later is emptied
// without being named here. Passing params through keeps the link to the owning store.
void Added_Par::clear_data()
{
    *this = Added_Par(params, 0);
}

// Names each list by hand, unlike clear_data: a list added to the class must be added here too, or
// a store with rows in that list alone would report itself empty.
bool Added_Par::empty() const
{
    return bond.empty() && bond3.empty() && bond4.empty() && bond5.empty() && bonddel.empty() &&
           pibond.empty() && electroi.empty() && dipole.empty() && dipole3.empty() &&
           dipole4.empty() && dipole5.empty() && angle.empty() && angle3.empty() &&
           angle4.empty() && angle5.empty() && angledel.empty() && angledel1.empty() &&
           angledel2.empty() && angledel31.empty() && angledel32.empty() &&
           angledel41.empty() && angledel42.empty() && piangle.empty() && charge.empty() &&
           oplschrg.empty() && mmffchrg.empty() && bndchrgdel.empty() && bndchrg.empty() &&
           vdw.empty() && mmffvdw.empty() && vdwpr.empty() && tor.empty() && tor4.empty() &&
           tor5.empty() && tordel.empty() && pitor.empty() && angang.empty() &&
           strbnd.empty() && strtor.empty() && opbend.empty() && imptor.empty();
}

// The inner braces fill the row's angle triple. The eleven methods that follow do the same for
// their own lists; as they share one row type, the list chosen here is what decides which live
// sub-table a row reaches.
void Added_Par::add_angle(const std::string& pa, double f1, double f2, double f3, double f4)
{
    angle.push_back({pa, f1, {f2, f3, f4}});
}
void Added_Par::add_angle3(const std::string& pa, double f1, double f2, double f3, double f4)
{
    angle3.push_back({pa, f1, {f2, f3, f4}});
}
void Added_Par::add_angle4(const std::string& pa, double f1, double f2, double f3, double f4)
{
    angle4.push_back({pa, f1, {f2, f3, f4}});
}
void Added_Par::add_angle5(const std::string& pa, double f1, double f2, double f3, double f4)
{
    angle5.push_back({pa, f1, {f2, f3, f4}});
}
void Added_Par::add_angledel(const std::string& pa, double f1, double f2, double f3, double f4)
{
    angledel.push_back({pa, f1, {f2, f3, f4}});
}
void Added_Par::add_angledel1(const std::string& pa, double f1, double f2, double f3, double f4)
{
    angledel1.push_back({pa, f1, {f2, f3, f4}});
}
void Added_Par::add_angledel2(const std::string& pa, double f1, double f2, double f3, double f4)
{
    angledel2.push_back({pa, f1, {f2, f3, f4}});
}
void Added_Par::add_angledel31(const std::string& pa, double f1, double f2, double f3, double f4)
{
    angledel31.push_back({pa, f1, {f2, f3, f4}});
}
void Added_Par::add_angledel32(const std::string& pa, double f1, double f2, double f3, double f4)
{
    angledel32.push_back({pa, f1, {f2, f3, f4}});
}
void Added_Par::add_angledel41(const std::string& pa, double f1, double f2, double f3, double f4)
{
    angledel41.push_back({pa, f1, {f2, f3, f4}});
}
void Added_Par::add_angledel42(const std::string& pa, double f1, double f2, double f3, double f4)
{
    angledel42.push_back({pa, f1, {f2, f3, f4}});
}
void Added_Par::add_piangle(const std::string& pa, double f1, double f2, double f3, double f4)
{
    piangle.push_back({pa, f1, {f2, f3, f4}});
}

void Added_Par::add_tor(const std::string& pa, double f1, int p1, double f2, int p2, double f3,
                        int p3)
{
    tor.push_back(torsion_row(pa, f1, p1, f2, p2, f3, p3));
}
void Added_Par::add_tor4(const std::string& pa, double f1, int p1, double f2, int p2, double f3,
                         int p3)
{
    tor4.push_back(torsion_row(pa, f1, p1, f2, p2, f3, p3));
}
void Added_Par::add_tor5(const std::string& pa, double f1, int p1, double f2, int p2, double f3,
                         int p3)
{
    tor5.push_back(torsion_row(pa, f1, p1, f2, p2, f3, p3));
}
void Added_Par::add_pitor(const std::string& pa, double f1, int p1, double f2, int p2, double f3,
                          int p3)
{
    pitor.push_back(torsion_row(pa, f1, p1, f2, p2, f3, p3));
}
void Added_Par::add_tordel(const std::string& pa, double f1, int p1, double f2, int p2,
                           double f3, int p3, int index)
{
    // The one torsion list whose index comes from the caller; rows of the others keep the default
    // 0 of torsion_row.
    tordel.push_back(torsion_row(pa, f1, p1, f2, p2, f3, p3, index));
}
void Added_Par::add_imptor(const std::string& pa, double f1, int p1, double f2, int p2,
                           double f3, int p3)
{
    // Crossterm_k has its own row type without an index, so torsion_row cannot build it; the order
    // is the same, three values and then three phases.
    imptor.push_back({pa, f1, f2, f3, phase_of(p1), phase_of(p2), phase_of(p3)});
}

// params and its six table pointers must be set before the call. Within a list the rows go in load
// order, but the lists follow the fixed order below, whatever order they were filled in. No stored
// row is changed or removed.
void Added_Par::update_parameters()
{
    Bond_k& b = *params->bond_k;
    apply_bonds(bond, b, &Bond_k::find_bond, &Bond_k::update_bond, &Bond_k::make_bond_constant);
    apply_bonds(bond3, b, &Bond_k::find_bond3, &Bond_k::update_bond3,
                &Bond_k::make_bond3_constant);
    apply_bonds(bond4, b, &Bond_k::find_bond4, &Bond_k::update_bond4,
                &Bond_k::make_bond4_constant);
    apply_bonds(bond5, b, &Bond_k::find_bond5, &Bond_k::update_bond5,
                &Bond_k::make_bond5_constant);
    apply_bonds(bonddel, b, &Bond_k::find_bonddel, &Bond_k::update_bonddel,
                &Bond_k::make_bonddel_constant);
    // Five values per row fit neither bond wrapper, so apply is called directly.
    apply(
        pibond, [&](const std::string& k) { return b.find_pibond(k); },
        [&](const Bond_k::PiBondRow& r) {
            b.update_pibond(r.key, r.bk, r.bl, r.bmompi, r.sslop, r.tslop);
        },
        [&](const Bond_k::PiBondRow& r) {
            b.make_pibond_constant(r.key, r.bk, r.bl, r.bmompi, r.sslop, r.tslop);
        });
    apply(
        electroi, [&](int k) { return b.find_electroi(k); },
        [&](const Bond_k::ElectroRow& r) { b.update_electroi(r.key, r.bond, r.attach, r.corr); },
        [&](const Bond_k::ElectroRow& r) { b.make_electroi(r.key, r.bond, r.attach, r.corr); });
    apply_dipoles(dipole, b, &Bond_k::find_dipole, &Bond_k::update_dipole,
                  &Bond_k::make_dipole_constant);
    apply_dipoles(dipole3, b, &Bond_k::find_dipole3, &Bond_k::update_dipole3,
                  &Bond_k::make_dipole3_constant);
    apply_dipoles(dipole4, b, &Bond_k::find_dipole4, &Bond_k::update_dipole4,
                  &Bond_k::make_dipole4_constant);
    apply_dipoles(dipole5, b, &Bond_k::find_dipole5, &Bond_k::update_dipole5,
                  &Bond_k::make_dipole5_constant);

    Angle_k& a = *params->angle_k;
    // Each call ties one stored list to the methods of the sub-table with the same suffix. A new
    // angle list needs its own call here, or its rows would be stored but not applied.
    apply_angles(angle, a, &Angle_k::find_angle, &Angle_k::update_angle,
                 &Angle_k::make_angle_constant);
    apply_angles(angle3, a, &Angle_k::find_angle3, &Angle_k::update_angle3,
                 &Angle_k::make_angle3_constant);
    apply_angles(angle4, a, &Angle_k::find_angle4, &Angle_k::update_angle4,
                 &Angle_k::make_angle4_constant);
    apply_angles(angle5, a, &Angle_k::find_angle5, &Angle_k::update_angle5,
                 &Angle_k::make_angle5_constant);
    apply_angles(angledel, a, &Angle_k::find_angledel, &Angle_k::update_angledel,
                 &Angle_k::make_angledel_constant);
    apply_angles(angledel1, a, &Angle_k::find_angledel1, &Angle_k::update_angledel1,
                 &Angle_k::make_angledel1_constant);
    apply_angles(angledel2, a, &Angle_k::find_angledel2, &Angle_k::update_angledel2,
                 &Angle_k::make_angledel2_constant);
    apply_angles(angledel31, a, &Angle_k::find_angledel31, &Angle_k::update_angledel31,
                 &Angle_k::make_angledel31_constant);
    apply_angles(angledel32, a, &Angle_k::find_angledel32, &Angle_k::update_angledel32,
                 &Angle_k::make_angledel32_constant);
    apply_angles(angledel41, a, &Angle_k::find_angledel41, &Angle_k::update_angledel41,
                 &Angle_k::make_angledel41_constant);
    apply_angles(angledel42, a, &Angle_k::find_angledel42, &Angle_k::update_angledel42,
                 &Angle_k::make_angledel42_constant);
    apply_angles(piangle, a, &Angle_k::find_piangle, &Angle_k::update_piangle,
                 &Angle_k::make_piangle_constant);

    Charge_k& c = *params->charge_k;
    apply(
        charge, [&](int k) { return c.find_charge_constant(k); },
        [&](const Charge_k::ChargeRow& r) { c.update_charge_constant(r.key, r.charge); },
        [&](const Charge_k::ChargeRow& r) { c.make_charge_constant(r.key, r.charge); });
    apply(
        oplschrg, [&](int k) { return c.find_charge_opls(k); },
        [&](const Charge_k::OplsChargeRow& r) {
            c.update_charge_opls_constant(r.key, r.chrgopls, r.chrgstring);
        },
        [&](const Charge_k::OplsChargeRow& r) {
            c.make_charge_opls_constant(r.key, r.chrgopls, r.chrgstring);
        });
    apply(
        mmffchrg, [&](int k) { return c.find_charge_mmff(k); },
        [&](const Charge_k::MmffChargeRow& r) {
            c.update_charge_mmff_constant(r.key, r.charge, r.formchrg, r.typechrg);
        },
        [&](const Charge_k::MmffChargeRow& r) {
            c.make_charge_mmff_constant(r.key, r.charge, r.formchrg, r.typechrg);
        });
    // bndchrgdel and bndchrg share a row type and an int key, so the compiler would not notice
    // their methods being swapped; find, update and make have to stay with the same table.
    apply(
        bndchrgdel, [&](int k) { return c.find_charge_deloc(k); },
        [&](const Charge_k::BondChargeRow& r) { c.update_charge_deloc_constant(r.key, r.bcharge); },
        [&](const Charge_k::BondChargeRow& r) { c.make_charge_deloc_constant(r.key, r.bcharge); });
    apply(
        bndchrg, [&](int k) { return c.find_bcharge(k); },
        [&](const Charge_k::BondChargeRow& r) { c.update_bndchrg_constant(r.key, r.bcharge); },
        [&](const Charge_k::BondChargeRow& r) { c.make_bndchrg_constant(r.key, r.bcharge); });

    Vdw_k& v = *params->vdw_k;
    // An update passes all five values, not just those that differ, so a row meant to change the
    // radius alone must still carry the wanted values for the rest.
    apply(
        vdw, [&](int k) { return v.find_vdw(k); },
        [&](const Vdw_k::VdwRow& r) { v.update_vdw(r.key, r.rad, r.eps, r.lpd, r.ihdon, r.ihtyp); },
        [&](const Vdw_k::VdwRow& r) {
            v.make_vdw_constant(r.key, r.rad, r.eps, r.lpd, r.ihdon, r.ihtyp);
        });
    apply(
        mmffvdw, [&](int k) { return v.find_vdw_mmff(k); },
        [&](const Vdw_k::VdwMmffRow& r) { v.update_vdw_mmff(r.key, r.alpha, r.n, r.a, r.g, r.da); },
        [&](const Vdw_k::VdwMmffRow& r) {
            v.make_vdw_mmff_constant(r.key, r.alpha, r.n, r.a, r.g, r.da);
        });
    // The text key alone decides between update and append; ia1 and ia2 are passed as values and
    // play no part in the search.
    apply(
        vdwpr, [&](const std::string& k) { return v.find_vdwpr(k); },
        [&](const Vdw_k::VdwPairRow& r) {
            v.update_vdwpr(r.key, r.ia1, r.ia2, r.radius, r.epsilon);
        },
        [&](const Vdw_k::VdwPairRow& r) {
            v.make_vdw_pair_constant(r.key, r.ia1, r.ia2, r.radius, r.epsilon);
        });

    Torsion_k& t = *params->torsion_k;
    apply_torsions(tor, t, &Torsion_k::find_torsion, &Torsion_k::update_torsion,
                   &Torsion_k::make_torsion_constant);
    apply_torsions(tor4, t, &Torsion_k::find_torsion4, &Torsion_k::update_torsion4,
                   &Torsion_k::make_torsion4_constant);
    apply_torsions(tor5, t, &Torsion_k::find_torsion5, &Torsion_k::update_torsion5,
                   &Torsion_k::make_torsion5_constant);
    // Calls apply directly because these methods take the index as an extra last argument. The
    // search uses the key alone, so a row whose key is already live goes to the update even if its
    // index differs.
    apply(
        tordel, [&](const std::string& k) { return t.find_torsiondel(k); },
        [&](const Torsion_k::TorsionRow& r) {
            t.update_torsiondel(r.key, r.v1, r.s1, r.v2, r.s2, r.v3, r.s3, r.index);
        },
        [&](const Torsion_k::TorsionRow& r) {
            t.make_torsiondel_constant(r.key, r.v1, r.s1, r.v2, r.s2, r.v3, r.s3, r.index);
        });
    apply_torsions(pitor, t, &Torsion_k::find_pitorsion, &Torsion_k::update_pitorsion,
                   &Torsion_k::make_torsionpi_constant);

    Crossterm_k& x = *params->crossterm_k;
    // Keyed by an int, unlike the other four cross-term lists, which use text keys.
    apply(
        angang, [&](int k) { return x.find_angang(k); },
        [&](const Crossterm_k::AngAngRow& r) {
            x.update_angang(r.key, r.aacon.ia, r.aacon.ib, r.aacon.ic);
        },
        [&](const Crossterm_k::AngAngRow& r) {
            x.make_angang_constant(r.key, r.aacon.ia, r.aacon.ib, r.aacon.ic);
        });
    apply(
        strbnd, [&](const std::string& k) { return x.find_strbnd(k); },
        [&](const Crossterm_k::StrBndRow& r) {
            x.update_strbnd(r.key, r.stbncon.ia, r.stbncon.ib, r.stbncon.ic, r.stbnindex);
        },
        [&](const Crossterm_k::StrBndRow& r) {
            x.make_strbnd_constant(r.key, r.stbncon.ia, r.stbncon.ib, r.stbncon.ic, r.stbnindex);
        });
    apply(
        strtor, [&](const std::string& k) { return x.find_strtor(k); },
        [&](const Crossterm_k::StrTorRow& r) { x.update_strtor(r.key, r.str_torcon); },
        [&](const Crossterm_k::StrTorRow& r) { x.make_strtor_constant(r.key, r.str_torcon); });
    apply(
        opbend, [&](const std::string& k) { return x.find_opbend(k); },
        [&](const Crossterm_k::OpBendRow& r) { x.update_opbend(r.key, r.copb); },
        [&](const Crossterm_k::OpBendRow& r) { x.make_ooplane_constant(r.key, r.copb); });
    // These rows go to the cross-term table, although add_imptor takes its arguments like the
    // torsion methods. ph1 to ph3 are already +1 or -1 here.
    apply(
        imptor, [&](const std::string& k) { return x.find_imptor(k); },
        [&](const Crossterm_k::ImpTorRow& r) {
            x.update_imptor(r.key, r.v1, r.ph1, r.v2, r.ph2, r.v3, r.ph3);
        },
        [&](const Crossterm_k::ImpTorRow& r) {
            x.make_imptor_constant(r.key, r.v1, r.ph1, r.v2, r.ph2, r.v3, r.ph3);
        });
}
