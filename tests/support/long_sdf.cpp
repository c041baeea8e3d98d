#include "support/long_sdf.h"

#include <QFile>

#include <vector>

std::string long_sdf(int n)
{
    QFile f(QStringLiteral(ZIN_TEST_DATA "/app/three.sdf"));
    if (!f.open(QIODevice::ReadOnly))
        return std::string();
    const std::string three = f.readAll().toStdString();
    // The records without their title lines.
    std::vector<std::string> bodies;
    for (std::size_t from = 0; from < three.size();) {
        const std::size_t eol = three.find('\n', from);
        const std::size_t end = three.find("$$$$\n", from);
        if (eol == std::string::npos || end == std::string::npos)
            break;
        bodies.push_back(three.substr(eol + 1, end + 5 - eol - 1));
        from = end + 5;
    }
    if (bodies.empty())
        return std::string();
    std::string text;
    for (int k = 1; k <= n; ++k)
        text += "mol" + std::to_string(k) + "\n" + bodies[static_cast<std::size_t>(k - 1) % bodies.size()];
    return text;
}
