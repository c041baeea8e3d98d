#include "support/pi_fixture.h"

#include "params/field.h"
#include "params/param.h"
#include "params/startup.h"

#include <QFileInfo>

#include <Eigen/Geometry>

#include <cmath>

PiFixture::PiFixture() { load_startup_parameters(ff.get(), params.get(), "."); }

bool PiFixture::read(const std::string& name)
{
    atom->init();
    compute->init();
    const QString path =
        QString::fromStdString(std::string(ZIN_TEST_DATA) + "/pisystem/" + name + ".sdf");
    finfo->set_read_file(QFileInfo(path).fileName(), path, 2);
    finfo->check_numstr();
    return finfo->readfile(1) && atom->get_natom() > 0;
}

bool PiFixture::setup(int field, bool mark)
{
    ff->set_field_type(field);
    params->get_parameters(field);
    ff->set_field(field);
    compute->check_lone_pairs(field);
    if (mark)
        atom->bbchk(false);
    return compute->setup_calculation();
}

double PiFixture::dist(int a, int b) const
{
    return (atom->get_coord(a) - atom->get_coord(b)).norm();
}

double PiFixture::dihedral(int a, int b, int c, int d) const
{
    const Eigen::Vector3d b1 = atom->get_coord(b) - atom->get_coord(a);
    const Eigen::Vector3d b2 = atom->get_coord(c) - atom->get_coord(b);
    const Eigen::Vector3d b3 = atom->get_coord(d) - atom->get_coord(c);
    const Eigen::Vector3d n1 = b1.cross(b2), n2 = b2.cross(b3);
    const double x = n1.dot(n2), y = n1.cross(n2).dot(b2.normalized());
    return std::atan2(y, x) * 180.0 / M_PI;
}
