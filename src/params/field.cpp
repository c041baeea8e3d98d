/*
 * Keeps one working set of unit constants and rule names beside a saved copy for each of five
 * force fields, and moves values between them. Choosing a field and loading its constants are
 * separate steps: set_field changes the id and the term switches, get_field_units overwrites the
 * working values, and neither calls the other. A caller that changes fields therefore needs both.
 */
#include "params/field.h"

ForceField::ForceField()
{
    // The public constants have no initialisers in the class, so they are indeterminate until the
    // field_def defaults are copied in here.
    set_current_units(field_def{});
    potoff();
    use_highcoord = 0;
    use_coordb = 0;
    use_gast = 0;
    use_gbsa = 0;
    set_field(ffid::TKF);
}

void ForceField::potoff()
{
    use_bond = 0;
    use_angle = 0;
    use_strbnd = 0;
    use_angang = 0;
    use_opbend = 0;
    use_imptor = 0;
    use_tors = 0;
    use_strtor = 0;
    use_lj = 0;
    use_buck = 0;
    use_hal = 0;
    use_charge = 0;
    use_bufcharge = 0;
    use_dipole = 0;
    use_picalc = 0;
    use_hbond = 0;
    use_coordb = 0;
    use_opbend_wilson = 0;
}

void ForceField::set_field(int id)
{
    type = id;
    // Clearing first keeps terms of the previous field from staying on. It also drops use_picalc,
    // use_hbond and use_coordb, which no case below sets again, so their setters take effect only
    // when called after set_field.
    potoff();
    switch (id) {
    case ffid::TKF:
        use_bond = use_angle = use_strbnd = use_opbend = use_tors = 1;
        use_buck = use_charge = 1;
        break;
    case ffid::MM3:
        use_bond = use_angle = use_strbnd = use_angang = use_opbend = use_tors = 1;
        use_strtor = use_buck = use_dipole = 1;
        break;
    case ffid::MMFF94:
        use_bond = use_angle = use_strbnd = use_opbend_wilson = use_tors = 1;
        use_hal = use_bufcharge = 1;
        break;
    case ffid::OPLSUA:
    case ffid::OPLSAA:
        use_bond = use_angle = use_imptor = use_tors = 1;
        use_lj = use_charge = 1;
        break;
    default:
        break;
    }
}

// Saving and loading share this one mapping, so they accept the same ids. The pointer leads into
// this object; null marks an id without a snapshot.
ForceField::field_def* ForceField::snapshot(int id)
{
    switch (id) {
    case ffid::TKF: return &tkf_field_def;
    case ffid::MM3: return &mm3_field_def;
    case ffid::MMFF94: return &mmff_field_def;
    case ffid::OPLSUA: return &oplsua_field_def;
    case ffid::OPLSAA: return &oplsaa_field_def;
    default: return nullptr;
    }
}

ForceField::field_def ForceField::current_units() const
{
    field_def d;
    d.bndunit = bndunit;
    d.cbnd = cbnd;
    d.qbnd = qbnd;
    d.angunit = angunit;
    d.cang = cang;
    d.qang = qang;
    d.pang = pang;
    d.sang = sang;
    d.aaunit = aaunit;
    d.stbnunit = stbnunit;
    d.torsunit = torsunit;
    d.storunit = storunit;
    d.v14scale = v14scale;
    d.aterm = aterm;
    d.bterm = bterm;
    d.cterm = cterm;
    d.dielec = dielec;
    d.chgscale = chgscale;
    d.chg13scale = chg13scale;
    d.pos_12scale = pos_12scale;
    d.pos_13scale = pos_13scale;
    d.vdwtype = vdwtype;
    d.radiusrule = radiusrule;
    d.radiustype = radiustype;
    d.radiussize = radiussize;
    d.epsrule = epsrule;
    return d;
}

// Must list the same members as current_units and field_def: a constant left out here would keep
// the value of the field used before.
void ForceField::set_current_units(const field_def& d)
{
    bndunit = d.bndunit;
    cbnd = d.cbnd;
    qbnd = d.qbnd;
    angunit = d.angunit;
    cang = d.cang;
    qang = d.qang;
    pang = d.pang;
    sang = d.sang;
    aaunit = d.aaunit;
    stbnunit = d.stbnunit;
    torsunit = d.torsunit;
    storunit = d.storunit;
    v14scale = d.v14scale;
    aterm = d.aterm;
    bterm = d.bterm;
    cterm = d.cterm;
    dielec = d.dielec;
    chgscale = d.chgscale;
    chg13scale = d.chg13scale;
    pos_12scale = d.pos_12scale;
    pos_13scale = d.pos_13scale;
    vdwtype = d.vdwtype;
    radiusrule = d.radiusrule;
    radiustype = d.radiustype;
    radiussize = d.radiussize;
    epsrule = d.epsrule;
}

void ForceField::save_field_units(int id)
{
    if (field_def* d = snapshot(id))
        *d = current_units();
}

void ForceField::get_field_units(int id)
{
    if (const field_def* d = snapshot(id))
        set_current_units(*d);
}
