#pragma once
// User-added parameters: rows read from added-parameter files, kept for all
// five fields and applied to the live tables of whichever field is current by
// update_parameters (a row whose key the live table holds overwrites the first
// such row, any other row is appended). The snapshots are never touched, so
// the next Parameters::get_parameters undoes an application, and applying
// twice without a restore in between equals applying once.

#include <string>
#include <vector>

#include "params/angle_k.h"
#include "params/bond_k.h"
#include "params/charge_k.h"
#include "params/crossterm_k.h"
#include "params/torsion_k.h"
#include "params/vdw_k.h"

class Parameters;

class Added_Par {
public:
    explicit Added_Par(Parameters* inP);

    Parameters* params;  // the owning store; not owned

    void clear_data();
    bool empty() const;

    void add_bond(const std::string& pa, double f1, double f2) { bond.push_back({pa, f1, f2}); }
    void add_bond3(const std::string& pa, double f1, double f2) { bond3.push_back({pa, f1, f2}); }
    void add_bond4(const std::string& pa, double f1, double f2) { bond4.push_back({pa, f1, f2}); }
    void add_bond5(const std::string& pa, double f1, double f2) { bond5.push_back({pa, f1, f2}); }
    void add_bonddel(const std::string& pa, double f1, double f2)
    {
        bonddel.push_back({pa, f1, f2});
    }
    void add_pibond(const std::string& pa, double f1, double f2, double f3, double f4, double f5)
    {
        pibond.push_back({pa, f1, f2, f3, f4, f5});
    }
    void add_dipole(const std::string& pa, double f1) { dipole.push_back({pa, f1}); }
    void add_dipole3(const std::string& pa, double f1) { dipole3.push_back({pa, f1}); }
    void add_dipole4(const std::string& pa, double f1) { dipole4.push_back({pa, f1}); }
    void add_dipole5(const std::string& pa, double f1) { dipole5.push_back({pa, f1}); }

    // Angle rows: force constant f1, natural angles f2, f3, f4.
    void add_angle(const std::string& pa, double f1, double f2, double f3, double f4);
    void add_angle3(const std::string& pa, double f1, double f2, double f3, double f4);
    void add_angle4(const std::string& pa, double f1, double f2, double f3, double f4);
    void add_angle5(const std::string& pa, double f1, double f2, double f3, double f4);
    void add_angledel(const std::string& pa, double f1, double f2, double f3, double f4);
    void add_angledel1(const std::string& pa, double f1, double f2, double f3, double f4);
    void add_angledel2(const std::string& pa, double f1, double f2, double f3, double f4);
    void add_angledel31(const std::string& pa, double f1, double f2, double f3, double f4);
    void add_angledel32(const std::string& pa, double f1, double f2, double f3, double f4);
    void add_angledel41(const std::string& pa, double f1, double f2, double f3, double f4);
    void add_angledel42(const std::string& pa, double f1, double f2, double f3, double f4);
    void add_piangle(const std::string& pa, double f1, double f2, double f3, double f4);

    void add_charge(int i1, double f1) { charge.push_back({i1, f1}); }
    void add_oplschrg(int i1, double f1, const std::string& pa)
    {
        oplschrg.push_back({i1, f1, pa});
    }
    void add_mmffchrg(int i1, double f1, double f2, double f3)
    {
        mmffchrg.push_back({i1, f1, f2, f3});
    }
    void add_bndchrgdel(int i1, double f1) { bndchrgdel.push_back({i1, f1}); }
    void add_bndchrg(int i1, double f1) { bndchrg.push_back({i1, f1}); }

    // The three hydrogen-bond numbers in the order of the file line; they
    // reach the table's lpd, ihdon and ihtyp as the parameter-file line does.
    void add_vdw(int i1, double rad, double eps, int lpd, int ihdon, int ihtyp)
    {
        vdw.push_back({i1, rad, eps, lpd, ihdon, ihtyp});
    }
    void add_mmffvdw(int i1, double f1, double f2, double f3, double f4, const std::string& pa)
    {
        mmffvdw.push_back({i1, f1, f2, f3, f4, pa});
    }
    void add_vdwpr(const std::string& pa, int i1, int i2, double f1, double f2)
    {
        vdwpr.push_back({pa, i1, i2, f1, f2});
    }

    // Torsion-type rows: (value, periodicity) pairs by position; a periodicity
    // gives phase +1 when above 0, else -1.
    void add_tor(const std::string& pa, double f1, int p1, double f2, int p2, double f3, int p3);
    void add_tor4(const std::string& pa, double f1, int p1, double f2, int p2, double f3, int p3);
    void add_tor5(const std::string& pa, double f1, int p1, double f2, int p2, double f3, int p3);
    void add_pitor(const std::string& pa, double f1, int p1, double f2, int p2, double f3, int p3);
    void add_tordel(const std::string& pa, double f1, int p1, double f2, int p2, double f3, int p3,
                    int index);
    void add_imptor(const std::string& pa, double f1, int p1, double f2, int p2, double f3, int p3);

    void add_angang(int i1, double f1, double f2, double f3)
    {
        angang.push_back({i1, {f1, f2, f3}});
    }
    void add_strbnd(const std::string& pa, double f1, double f2, double f3, int i1)
    {
        strbnd.push_back({pa, {f1, f2, f3}, i1});
    }
    void add_strtor(const std::string& pa, double f1) { strtor.push_back({pa, f1}); }
    void add_opbend(const std::string& pa, double f1) { opbend.push_back({pa, f1}); }

    // Applies every stored row, in load order, to the live tables.
    void update_parameters();

private:
    Added_Par(Parameters* inP, int);  // an empty store, for clear_data

    std::vector<Bond_k::BondRow> bond, bond3, bond4, bond5, bonddel;
    std::vector<Bond_k::PiBondRow> pibond;
    std::vector<Bond_k::ElectroRow> electroi;  // no file keyword fills it
    std::vector<Bond_k::DipoleRow> dipole, dipole3, dipole4, dipole5;
    std::vector<Angle_k::AngleRow> angle, angle3, angle4, angle5, angledel, angledel1, angledel2,
        angledel31, angledel32, angledel41, angledel42, piangle;
    std::vector<Charge_k::ChargeRow> charge;
    std::vector<Charge_k::OplsChargeRow> oplschrg;
    std::vector<Charge_k::MmffChargeRow> mmffchrg;
    std::vector<Charge_k::BondChargeRow> bndchrgdel, bndchrg;
    std::vector<Vdw_k::VdwRow> vdw;
    std::vector<Vdw_k::VdwMmffRow> mmffvdw;
    std::vector<Vdw_k::VdwPairRow> vdwpr;
    std::vector<Torsion_k::TorsionRow> tor, tor4, tor5, tordel, pitor;
    std::vector<Crossterm_k::AngAngRow> angang;
    std::vector<Crossterm_k::StrBndRow> strbnd;
    std::vector<Crossterm_k::StrTorRow> strtor;
    std::vector<Crossterm_k::OpBendRow> opbend;
    std::vector<Crossterm_k::ImpTorRow> imptor;
};
