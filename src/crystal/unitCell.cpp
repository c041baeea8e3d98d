// The unit cell's data, names, matrices and operator parsing.
#include "crystal/unitCell.h"

#include "model/Tokenizer.h"

#include <cctype>
#include <cmath>

namespace {
constexpr double kToDegrees = 57.29577957855229;
}

UnitCell::UnitCell() = default;
UnitCell::~UnitCell() = default;

void UnitCell::init()
{
    a = b = c = 1.0;
    alpha = beta = gamma = M_PI / 2.0;
    spaceGroup = 1;
    HM_Type.clear();
    Hall_Type.clear();
    cifAtom.clear();
    crystalReady = false;
}

void UnitCell::forget_crystal()
{
    crystalReady = false;
    transformMat.clear();
    cifF2C.setZero();
    cellAtom.clear();
    superAtom.clear();
    sites.clear();
    lsite.clear();
    siteOcc.clear();
    siteWt.clear();
    fullOccupancy = true;
}

void UnitCell::setSpaceGroupNum(int n)
{
    if (n >= 1 && n <= 230)
        spaceGroup = n;
}

void UnitCell::make_cifAtom(const std::string& symbol, double x, double y, double z,
                            double occupancy)
{
    cifAtom.push_back({symbol, x, y, z, occupancy});
}

void UnitCell::get_cifAtom(int i, std::string& symbol, double* x, double* y, double* z,
                           double* occupancy) const
{
    if (i < 0 || i >= static_cast<int>(cifAtom.size())) {
        symbol.clear();
        *x = *y = *z = *occupancy = 0.0;
        return;
    }
    const CIFAtom& at = cifAtom[i];
    symbol = at.atomChar;
    *x = at.x;
    *y = at.y;
    *z = at.z;
    *occupancy = at.occupancy;
}

std::string UnitCell::getLatticeName() const
{
    if (!(a > 0.0) || !(b > 0.0) || !(c > 0.0))
        return std::string();
    const double ang[3] = {alpha * kToDegrees, beta * kToDegrees, gamma * kToDegrees};
    int right = 0;
    bool near120 = false;
    for (double v : ang) {
        if (std::fabs(v - 90.0) < 0.1)
            ++right;
        if (std::fabs(v - 120.0) < 0.01)
            near120 = true;
    }
    const bool ab = std::fabs(a - b) < 0.001, bc = std::fabs(b - c) < 0.001;
    if (right == 2)
        return near120 && (ab || bc) ? "Hexagonal" : "Monoclinic";
    if (right == 3) {
        const bool ab2 = std::fabs(a - b) < 0.01, bc2 = std::fabs(b - c) < 0.01;
        if (ab2 && bc2)
            return "Cubic";
        if (ab2 || bc2)
            return "Tetragonal";
        return "Orthorhombic";
    }
    return ab && bc ? "Rhombohedral" : "Triclinic";
}

std::string UnitCell::HM_to_Hall(const std::string& name)
{
    for (const Table6& row : t6)
        if (name == row.hmname) {
            Hall_Type = row.hall_name;
            return Hall_Type;
        }
    return std::string();
}

bool UnitCell::cellIsPossible(QString* why) const
{
    auto say = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    for (double e : {a, b, c})
        if (!std::isfinite(e) || e <= 0.0 || e > max_edge)
            return say(QStringLiteral("The cell edges must be positive and below %4 Å (a = %1, "
                                      "b = %2, c = %3 Å).")
                           .arg(a)
                           .arg(b)
                           .arg(c)
                           .arg(max_edge));
    for (double g : {alpha, beta, gamma})
        if (!std::isfinite(g) || g <= 0.0 || g >= M_PI)
            return say(QStringLiteral("The cell angles must lie between 0 and 180 degrees "
                                      "(alpha = %1, beta = %2, gamma = %3).")
                           .arg(alpha * kToDegrees)
                           .arg(beta * kToDegrees)
                           .arg(gamma * kToDegrees));
    const double ca = std::cos(alpha), cb = std::cos(beta), cg = std::cos(gamma);
    const double v2 = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    if (!(v2 > 1e-10))
        return say(QStringLiteral("No cell has the angles alpha = %1, beta = %2, gamma = %3 "
                                  "degrees.")
                       .arg(alpha * kToDegrees)
                       .arg(beta * kToDegrees)
                       .arg(gamma * kToDegrees));
    return true;
}

void UnitCell::buildCifMatrices()
{
    const double ca = std::cos(alpha), cb = std::cos(beta), cg = std::cos(gamma);
    const double v = std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
    const double cstar = std::sin(gamma) / (c * v);
    const double alphaStar = std::acos((cb * cg - ca) / (std::sin(beta) * std::sin(gamma)));
    cifF2C.setZero();
    cifF2C(0, 0) = static_cast<float>(a);
    cifF2C(0, 1) = static_cast<float>(b * cg);
    cifF2C(0, 2) = static_cast<float>(c * cb);
    cifF2C(1, 1) = static_cast<float>(b * std::sin(gamma));
    cifF2C(1, 2) = static_cast<float>(-c * std::sin(beta) * std::cos(alphaStar));
    cifF2C(2, 2) = static_cast<float>(1.0 / cstar);
}

void UnitCell::f2c(double* x, double* y, double* z) const
{
    const double fx = *x, fy = *y, fz = *z;
    *x = double(cifF2C(0, 0)) * fx + double(cifF2C(0, 1)) * fy + double(cifF2C(0, 2)) * fz;
    *y = double(cifF2C(1, 0)) * fx + double(cifF2C(1, 1)) * fy + double(cifF2C(1, 2)) * fz;
    *z = double(cifF2C(2, 0)) * fx + double(cifF2C(2, 1)) * fy + double(cifF2C(2, 2)) * fz;
}

namespace {

// One component of an operator ("-x+1/2", "1/2-x", "x+0.5", "Y-X"): the
// coefficients of x, y and z and the translation.
void parse_component(const std::string& s, float row[4])
{
    for (int k = 0; k < 4; ++k)
        row[k] = 0.0f;
    double sign = 1.0, t = 0.0;
    size_t i = 0;
    while (i < s.size()) {
        const char ch = s[i];
        if (ch == '+') {
            sign = 1.0;
            ++i;
        } else if (ch == '-') {
            sign = -1.0;
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.') {
            size_t j = i;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.'))
                ++j;
            double value = std::atof(s.substr(i, j - i).c_str());
            if (j < s.size() && s[j] == '/') {
                size_t k = j + 1;
                while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])))
                    ++k;
                const double den = std::atof(s.substr(j + 1, k - j - 1).c_str());
                value = den != 0.0 ? value / den : 0.0;
                j = k;
            }
            if (j < s.size() && s[j] == '*')
                ++j;
            const char next = j < s.size() ? static_cast<char>(std::tolower(s[j])) : 0;
            if (next == 'x' || next == 'y' || next == 'z') {
                row[next - 'x'] = static_cast<float>(sign * value);
                ++j;
            } else {
                t += sign * value;
            }
            i = j;
        } else {
            const char low = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (low == 'x' || low == 'y' || low == 'z')
                row[low - 'x'] = static_cast<float>(sign);
            ++i;
        }
    }
    t -= std::floor(t);
    if (t >= 1.0 - 1e-9)
        t = 0.0;
    row[3] = static_cast<float>(t);
}

}  // namespace

Eigen::Matrix4f UnitCell::parse_operator(const std::string& op)
{
    std::string text;
    for (char ch : op)
        if (ch != '\'' && ch != '"')
            text += ch;
    std::vector<std::string> parts;
    if (text.find(',') != std::string::npos) {
        std::string cur;
        for (char ch : text) {
            if (ch == ',') {
                parts.push_back(cur);
                cur.clear();
            } else if (!std::isspace(static_cast<unsigned char>(ch))) {
                cur += ch;
            }
        }
        parts.push_back(cur);
    } else {
        Tokenizer tok;
        tok.set(text, DEFAULT_DELIMITER);
        parts = tok.split();
    }
    Eigen::Matrix4f m = Eigen::Matrix4f::Zero();
    for (int i = 0; i < 3; ++i) {
        float row[4];
        parse_component(i < static_cast<int>(parts.size()) ? parts[i] : std::string(), row);
        for (int k = 0; k < 4; ++k)
            m(i, k) = row[k];
    }
    return m;
}

void UnitCell::buildTransformMatrices(const std::vector<std::string>& ops)
{
    if (ops.empty())
        return;
    transformMat.clear();
    for (const std::string& op : ops)
        transformMat.push_back(parse_operator(op));
}
