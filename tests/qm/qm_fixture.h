#pragma once
// A file hub with the orbital, vibration and Gaussian batch stores, a
// recording prompt, and helpers to run the quantum-chemistry programs of
// the test tools in a private folder.

#include "formats/hub_fixture.h"
#include "model/elements.h"
#include "orbitals/freqData.h"
#include "orbitals/orbData.h"
#include "qm/gControl.h"
#include "support/mpi_programs.h"
#include "support/recording_prompt.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <fstream>
#include <memory>
#include <sstream>

// The IR intensity (km/mol) MOPAC's transition dipole t of mode `mode` of
// `vib` stands for: MOPAC prints half the dipole derivative (D/Å) along the
// mode's unit Cartesian displacement c, the intensity takes it along the
// mass-weighted normal coordinate, 42.2561 (2 t)^2 / mu with mu = sum m c^2.
// `massWeighted`: the stored mode is mass-weighted (AUX), else Cartesian.
inline double mopac_ir(double t, const FreqData& vib, int mode, const Atom& atom, bool massWeighted)
{
    double sum = 0.0, weighted = 0.0;
    for (int c = 0; c < 3 * atom.get_natom(); ++c) {
        const double v = vib.get_normal_mode(mode, c);
        const double m = get_element_weight(atom.get_atomnum(c / 3));
        sum += v * v;
        weighted += massWeighted ? v * v / m : v * v * m;
    }
    const double mu = massWeighted ? sum / weighted : weighted / sum;
    return 42.2561 * 4.0 * t * t / mu;
}

struct QmHub : ::testing::Test, Hub {
    RecordingPrompt prompts;
    OrbData orb{atom.get()};
    FreqData vib{atom.get()};
    gControl gjob{atom.get()};

    QmHub()
    {
        hub = std::make_unique<Finfo>(atom.get(), ff.get(), params.get(), &fixed, &orb, &vib,
                                      nullptr, &gjob);
        wire();
    }
    static std::string qmdata(const std::string& name)
    {
        return std::string(ZIN_TEST_DATA) + "/qm/" + name;
    }
    // Writes a text file into the private folder and gives its path.
    std::string file(const std::string& name, const std::string& text)
    {
        const std::string p = out(name);
        spit(p, text);
        return p;
    }
    // Runs a program with an argument list in the private folder.
    bool run(const QString& program, const QStringList& args, int timeoutMs = 300000)
    {
        std::unique_ptr<MpiProgramLock> lock;
        if (is_mpi_program(program))
            lock = std::make_unique<MpiProgramLock>();
        QProcess p;
        p.setProcessEnvironment(mpi_environment());
        p.setWorkingDirectory(tmp.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(timeoutMs))
            return false;
        return p.exitStatus() == QProcess::NormalExit;
    }
    static bool have(const char* program)
    {
        return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
    }
    bool messages_mention(const char* text) const
    {
        for (const auto& a : prompts.asked)
            if (a.text.contains(QString::fromLatin1(text)) || a.title.contains(QString::fromLatin1(text)))
                return true;
        return false;
    }
};
