#include "support/bonded_fixture.h"

#include "terms/derivs.h"
#include "model/atom.h"
#include "model/elements.h"
#include "params/atom_k.h"
#include "params/bond_k.h"
#include "params/angle_k.h"
#include "params/crossterm_k.h"
#include "params/field.h"
#include "params/keys.h"
#include "params/param.h"
#include "params/torsion_k.h"
#include "perception/atomType.h"
#include "perception/rings.h"

#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

int BondedFixture::add(const testmol::Mol& m, bool type)
{
    const int first = testmol::add_to_store(*atom, m);
    if (type)
        atom->typer->type();
    return first;
}

int BondedFixture::add_typed(const testmol::Mol& m, const std::vector<int>& types)
{
    const int first = add(m, false);
    for (std::size_t i = 0; i < types.size(); ++i) {
        const int t = types[i];
        atom->set_atomtype(first + static_cast<int>(i), t, t, t, t, t);
    }
    atom->rings->find_small_rings();
    return first;
}

testmol::Mol BondedFixture::load(const std::string& name)
{
    std::ifstream in(std::string(ZIN_TEST_DATA) + "/terms/" + name + ".mol");
    if (!in)
        throw std::runtime_error("cannot read terms fixture " + name);
    std::stringstream ss;
    ss << in.rdbuf();
    return testmol::parse_mol(ss.str());
}

void BondedFixture::set_types(int field)
{
    for (int i = 0; i < atom->get_natom(); ++i) {
        int t = 0;
        switch (field) {
        case ffid::TKF: t = atom->get_tkf_type(i); break;
        case ffid::MM3: t = atom->get_mm3_type(i); break;
        case ffid::MMFF94: t = atom->get_mmff_type(i); break;
        case ffid::OPLSUA: t = atom->get_oplsua_type(i); break;
        case ffid::OPLSAA: t = atom->get_opls_type(i); break;
        default: break;
        }
        atom->set_type(i, t);
        atom->set_tclass(i, t < params->atom_k->get_natomtype() ? params->atom_k->get_tclass(t) : t);
    }
}

bool BondedFixture::setup(int field)
{
    ff->set_field(field);
    if (pi_calc)
        ff->set_use_picalc(1);
    const int n = atom->get_natom();
    for (int i = 0; i < n; ++i)
        atom->set_use(i, true);
    for (int k = 0; k < fixed->get_nfix_atoms(); ++k)
        atom->set_use(fixed->get_fixed_atoms(k), false);
    set_types(field);
    deriv = std::make_unique<Derivs>(n);
    bonds = std::make_unique<Bonds>(atom.get(), params.get(), ff.get(), deriv.get(), fixed.get(),
                                    logname());
    bonds->get_bonds();
    angles = std::make_unique<Angles>(atom.get(), params.get(), ff.get(), deriv.get(),
                                      bonds.get(), fixed.get(), logname());
    angles->get_angles();
    torsions = std::make_unique<Torsions>(atom.get(), params.get(), ff.get(), deriv.get(),
                                          bonds.get(), fixed.get(), logname());
    torsions->get_torsions();
    if (!ff->get_use_bond() || !bonds->kbond())
        return false;
    if (ff->get_use_angle())
        angles->kangle();
    if (ff->get_use_opbend())
        angles->kopbend();
    if (ff->get_use_opbend_wilson())
        angles->kopbend();
    if (ff->get_use_tors())
        torsions->ktorsion();
    if (ff->get_use_strbnd())
        angles->kstrbnd();
    if (ff->get_use_angang())
        angles->kangang();
    if (ff->get_use_strtor())
        torsions->kstrtor();
    if (ff->get_use_imptor())
        angles->kimptor();
    if (ff->get_use_dipole())
        bonds->kdipole();
    return true;
}

namespace {

int field_type(const Atom& a, int i, int field)
{
    switch (field) {
    case ffid::TKF: return a.get_tkf_type(i);
    case ffid::MM3: return a.get_mm3_type(i);
    case ffid::MMFF94: return a.get_mmff_type(i);
    case ffid::OPLSUA: return a.get_oplsua_type(i);
    default: return a.get_opls_type(i);
    }
}

}  // namespace

void BondedFixture::generic_parameters(int field)
{
    Atom& a = *atom;
    const int n = a.get_natom();
    std::vector<int> t(n);
    for (int i = 0; i < n; ++i)
        t[i] = field_type(a, i, field);

    ff->bndunit = 71.94;
    ff->cbnd = -2.0;
    ff->qbnd = 2.33;
    ff->angunit = 0.02191418;
    ff->cang = -0.014;
    ff->qang = 5.6e-5;
    ff->pang = -7.0e-7;
    ff->sang = 2.2e-8;
    ff->stbnunit = 2.51118;
    ff->aaunit = -0.02191418;
    ff->torsunit = 0.5;
    ff->storunit = 11.995;
    ff->dielec = 1.5;

    Atom_k* ak = params->atom_k;
    std::set<int> have;
    for (int i = 0; i < n; ++i)
        if (ak->get_tclass(t[i]) == -1 && have.insert(t[i]).second)
            ak->make_atom_constant(t[i], a.get_atom_symbol(i), "test type", a.get_atomnum(i),
                                   a.get_atomwt(i), a.count_attachments(i), t[i], 4, t[i]);

    Bond_k* bk = params->bond_k;
    Angle_k* angk = params->angle_k;
    Crossterm_k* ck = params->crossterm_k;
    Torsion_k* tk = params->torsion_k;
    std::set<std::string> done;
    for (int i = 0; i < n; ++i)
        for (int s = 0; s < MAXNEIGHBOURS; ++s) {
            const int j = a.get_iat(i, s);
            if (j <= i || a.get_bo(i, s) == 9)
                continue;
            const std::string key = make_key(std::min(t[i], t[j]), std::max(t[i], t[j]));
            if (!done.insert("b" + key).second)
                continue;
            const double r0 =
                get_element_radius(a.get_atomnum(i)) + get_element_radius(a.get_atomnum(j));
            bk->make_bond_constant(key, 4.0 + 0.3 * ((t[i] + t[j]) % 5), r0);
            if (a.get_atomnum(i) != a.get_atomnum(j))
                bk->make_dipole_constant(key, 0.9 + 0.1 * ((t[i] + t[j]) % 4));
            ck->make_strtor_constant(key, 0.4);
        }
    for (int b = 0; b < n; ++b) {
        std::vector<int> nb;
        for (int s = 0; s < MAXNEIGHBOURS; ++s)
            if (a.get_iat(b, s) >= 0 && a.get_bo(b, s) != 9)
                nb.push_back(a.get_iat(b, s));
        for (std::size_t x = 0; x < nb.size(); ++x)
            for (std::size_t z = x + 1; z < nb.size(); ++z) {
                const int ta = std::min(t[nb[x]], t[nb[z]]), tc = std::max(t[nb[x]], t[nb[z]]);
                const std::string key = make_key(ta, t[b], tc);
                if (done.insert("a" + key).second)
                    angk->make_angle_constant(key, 0.45 + 0.05 * (t[b] % 3),
                                              (nb.size() == 3 ? 116.0 : 106.0) +
                                                  (ta + t[b] + tc) % 7,
                                              0.0, 0.0);
            }
        if (nb.size() >= 2 && done.insert("aa" + std::to_string(t[b])).second)
            ck->make_angang_constant(t[b], -0.4, -0.2, -0.1);
        if (done.insert("sb" + std::to_string(t[b])).second)
            ck->make_strbnd_constant(make_key(0, t[b], 0), 0.12, 0.09, 0.05, 0);
        if (nb.size() == 3) {
            if (done.insert("op" + std::to_string(t[b])).second)
                ck->make_ooplane_constant(make_key(0, t[b], 0, 0), 0.06);
            const std::string key =
                type_key(t[nb[0]]) + type_key(t[nb[1]]) + type_key(t[b]) + type_key(t[nb[2]]);
            if (done.insert("im" + key).second)
                ck->make_imptor_constant(key, 0.0, 0, 1.1, -1, 0.0, 0);
        }
        for (int c : nb) {
            if (c <= b)
                continue;
            for (const std::string& key :
                 {make_key(0, t[b], t[c], 0), make_key(0, t[c], t[b], 0)})
                if (done.insert("t" + key).second)
                    tk->make_torsion_constant(key, 0.3, 1, 0.8, -1, 0.4, 1);
        }
    }
}

void BondedFixture::jiggle(double d, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-d, d);
    for (int i = 0; i < atom->get_natom(); ++i) {
        atom->set_x(i, atom->get_x(i) + u(gen));
        atom->set_y(i, atom->get_y(i) + u(gen));
        atom->set_z(i, atom->get_z(i) + u(gen));
    }
}

std::string BondedFixture::log() const
{
    std::ifstream in(logname());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void BondedFixture::clear_log() const { std::ofstream(logname(), std::ios::trunc); }
