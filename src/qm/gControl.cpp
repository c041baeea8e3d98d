#include "qm/gControl.h"

#include "model/Tokenizer.h"
#include "model/atom.h"

#include <algorithm>

gControl::gControl(Atom* a) : atom(a) { init(); }

void gControl::init()
{
    gauss_job_file.clear();
    qm_method.clear();
    qm_basis.clear();
    qm_checkpoint.clear();
    job_name = "Unknown Gaussian Job";
    natom = nbond = 0;
    aname.clear();
    type.clear();
    atnum.clear();
    iat.clear();
    bo.clear();
    atomwt.clear();
    x.clear();
    y.clear();
    z.clear();
    nconformer = 0;
    confData.clear();
}

void gControl::set_gaussian_data(std::string keywords)
{
    Tokenizer tok;
    tok.set(keywords);
    const std::vector<std::string> w = tok.split();
    if (w.size() < 2)
        return;
    const size_t slash = w[1].find('/');
    if (slash == std::string::npos)
        return;
    qm_method = w[1].substr(0, slash);
    qm_basis = w[1].substr(slash + 1);
}

void gControl::set_natom(int n)
{
    natom = n;
    const size_t m = n > 0 ? static_cast<size_t>(n) : 0;
    aname.assign(m, std::string());
    type.assign(m, 0);
    atnum.assign(m, 0);
    atomwt.assign(m, 0.0);
    x.assign(m, 0.0);
    y.assign(m, 0.0);
    z.assign(m, 0.0);
    iat.assign(m, std::vector<int>(NSLOT, -1));
    bo.assign(m, std::vector<int>(NSLOT, 0));
}

void gControl::copyAtom()
{
    natom = atom->get_natom();
    for (int i = 0; i < natom && i < static_cast<int>(aname.size()); ++i) {
        aname[i] = atom->get_atom_symbol(i);
        type[i] = atom->get_type(i);
        atnum[i] = atom->get_atomnum(i);
        atomwt[i] = atom->get_atomwt(i);
        x[i] = atom->get_x(i);
        y[i] = atom->get_y(i);
        z[i] = atom->get_z(i);
        for (int s = 0; s < NSLOT; ++s) {
            iat[i][s] = atom->get_iat(i, s);
            bo[i][s] = atom->get_bo(i, s);
        }
    }
}

void gControl::set_atom_information(int i, std::string name, int t, int an, double ax, double ay,
                                    double az)
{
    aname[i] = std::move(name);
    type[i] = t;
    atnum[i] = an;
    x[i] = ax;
    y[i] = ay;
    z[i] = az;
}

void gControl::set_bond_information(int ia, int ib, int order)
{
    auto record = [&](int a, int b) {
        for (int s = 0; s < NSLOT; ++s) {
            if (iat[a][s] == b)
                return;
            if (iat[a][s] == -1) {
                iat[a][s] = b;
                bo[a][s] = order;
                return;
            }
        }
    };
    record(ia - 1, ib - 1);
    record(ib - 1, ia - 1);
}

void gControl::get_bond_information(int i, int j, int& ia, int& ib, int& order) const
{
    ia = i + 1;
    const int k = iat[i][j];
    ib = k < 0 ? -1 : k + 1;
    order = bo[i][j];
}

void gControl::set_nconformer(int n)
{
    nconformer = n;
    confData.clear();
    const size_t m = natom > 0 ? static_cast<size_t>(natom) : 0;
    for (int c = 0; c < n; ++c) {
        Conformer r;
        r.x.assign(m, 0.0);
        r.y.assign(m, 0.0);
        r.z.assign(m, 0.0);
        r.nmrShift.assign(m, 0.0);
        r.frequency.assign(3 * m, 0.0);
        r.ir_intensity.assign(3 * m, 0.0);
        r.rot_strength.assign(3 * m, 0.0);
        confData.push_back(std::move(r));
    }
}

void gControl::set_conformer_checkpoint(int i, std::string name)
{
    const size_t slash = name.rfind('/');
    confData[i].checkpoint = slash == std::string::npos ? name : name.substr(slash + 1);
}

void gControl::set_conformer_structure(int i, Atom* store)
{
    Conformer& c = confData[i];
    const int n = std::min<int>(store->get_natom(), static_cast<int>(c.x.size()));
    for (int j = 0; j < n; ++j) {
        c.x[j] = store->get_x(j);
        c.y[j] = store->get_y(j);
        c.z[j] = store->get_z(j);
    }
}

void gControl::read_structure(int isel)
{
    if (atom->get_natom() == 0 && isel == 0) {
        atom->increment_molecule();
        const int first = atom->get_natom();
        for (int i = 0; i < natom; ++i)
            atom->make_atom(aname[i], x[i], y[i], z[i]);
        if (atom->get_natom() - first != natom)
            return;  // a symbol the element table does not know: no bonds to misplace
        for (int i = 0; i < natom; ++i)
            for (int s = 0; s < NSLOT; ++s) {
                const int k = iat[i][s];
                if (k != -1 && k > i && k < natom)
                    atom->make_bond(first + i, first + k, bo[i][s]);
            }
        return;
    }
    if (isel < 0 || isel >= nconformer)
        return;
    const Conformer& c = confData[isel];
    const int n = std::min<int>({natom, atom->get_natom(), static_cast<int>(c.x.size())});
    for (int j = 0; j < n; ++j) {
        atom->set_x(j, c.x[j]);
        atom->set_y(j, c.y[j]);
        atom->set_z(j, c.z[j]);
    }
}
