// File -> Save as an NWChem input goes through the NWChem setup dialog; the
// files written for water run in NWChem.

#include "app_fixture.h"

#include "model/atom.h"
#include "qm/ui/dlg_nwchem.h"
#include "support/mpi_programs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <functional>

namespace {

prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

}  // namespace

class NwchemSaveTest : public AppTest {};

TEST_F(NwchemSaveTest, WaterRunsInNwchem)
{
    // Checked before the window is started, so a machine without the program skips at once.
    if (QStandardPaths::findExecutable(QStringLiteral("nwchem")).isEmpty())
        GTEST_SKIP() << "nwchem is not installed";
    MainWindow& w = start();
    prompts.files.push_back(
        chosen(QString(ZIN_TEST_DATA) + "/compute/vibrate/water.sdf", "SDF (*.sdf *.mol)"));
    w.find_action("&Open...")->trigger();
    ASSERT_EQ(w.get_atom()->get_natom(), 3);

    // One calculation: name serves as folder and trace label, choose sets the dialog's lists, and
    // energy is the text a finished run must print. The scf job changes nothing and so tests the
    // dialog's defaults.
    struct Job {
        const char* name;
        std::function<void(dlgNWChemSetup&)> choose;
        const char* energy;
    };
    const Job jobs[] = {
        {"scf", [](dlgNWChemSetup&) {}, "Total SCF energy"},
        {"b3lyp",
         [](dlgNWChemSetup& d) {
             d.list(0)->setCurrentIndex(1);  // DFT
             d.list(1)->setCurrentIndex(1);  // B3LYP
             d.list(2)->setCurrentIndex(2);  // 6-31G
             d.list(4)->setCurrentIndex(1);  // d
         },
         "Total DFT energy"},
    };
    for (const Job& j : jobs) {
        SCOPED_TRACE(j.name);
        // Each job has its own folder, so the files NWChem leaves in its working directory cannot
        // carry over from scf to b3lyp.
        const QString folder = tmp.path() + "/" + j.name;
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/water.nw";
        prompts.files.push_back(chosen(path, "NWChem Input (*.nw)"));
        auto choose = j.choose;
        // Armed before the trigger, because the modal dialog holds trigger() until it closes. The
        // zero timer fires inside the dialog's event loop. If another window is active nothing is
        // clicked, and the check for the file catches it.
        QTimer::singleShot(0, [choose] {
            if (auto* d = qobject_cast<dlgNWChemSetup*>(QApplication::activeModalWidget())) {
                choose(*d);
                d->ok_button()->click();
            }
        });
        w.find_action("&Save")->trigger();
        ASSERT_TRUE(QFile::exists(path));
        // Lives to the end of the loop body, so it is held for the whole run of the program.
        MpiProgramLock lock;
        QProcess p;
        p.setProcessEnvironment(mpi_environment());
        p.setWorkingDirectory(folder);
        // Errors and results arrive in one stream, so both checks below can search the same text.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("nwchem"), {QStringLiteral("water.nw")});
        // Allows five minutes, given in milliseconds.
        ASSERT_TRUE(p.waitForFinished(300000));
        const QString out = QString::fromLocal8Bit(p.readAll());
        EXPECT_TRUE(out.contains(j.energy)) << out.right(3000).toStdString();
        EXPECT_FALSE(out.contains("input error"));
    }
}
