// A libFuzzer target for the parameter-file reader: each input is read as a
// parameter file, its usability judged, and the tables saved and made live
// again, as at start-up.

#include "model/prompt.h"
#include "params/field.h"
#include "params/param.h"
#include "silent_prompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static SilentPrompt silent;
    static bool installed = (prompt::install(&silent), true);
    static QTemporaryDir dir;
    (void)installed;
    const QString path = dir.path() + QStringLiteral("/input.prm");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    ForceField ff;
    Parameters params(&ff);
    if (params.readfile(QFile::encodeName(path).toStdString()) == 1) {
        (void)params.unusable_reason();
        params.save_parameters(7);
        params.get_parameters(7);
    }
    return 0;
}
