// Compute -> Batch Process Gaussian Results in the real window, after a round
// trip: a search result submitted as one Gaussian input per conformer, the
// Gaussian stand-in run on each input (copying the canned output of its
// conformer, one withheld), then the outputs gathered into the batch job.

#include "app_fixture.h"

#include "formats/files.h"
#include "model/atom.h"
#include "qm/gControl.h"
#include "qm/qmfiles.h"
#include "qm/ui/dlgGaussControl.h"
#include "qm/gaussian_run.h"
#include "qm/ui/dlg_batchsubmit.h"
#include "qm/ui/dlg_gauss.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

namespace {

prompt::FileChoice chosen(const QString& path, const QString& filter = QString())
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

QString batchdata(const QString& name) { return QString(ZIN_TEST_DATA) + "/qm/batch/" + name; }

// Answers the batch dialog (Gaussian, one file per conformer), the conformer
// list (all of them) and the Gaussian setup as they come up.
class Answers : public QObject {
public:
    Answers() { startTimer(10); }

protected:
    void timerEvent(QTimerEvent*) override
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == last)
            return;
        last = w;
        if (auto* d = qobject_cast<dlgBatchSubmit*>(w)) {
            d->button("Gaussian")->click();
            d->button("Multiple Files each with a Single Conformer")->click();
            d->ok_button()->click();
        } else if (auto* g = qobject_cast<getConformers*>(w)) {
            g->ok_button()->click();
        } else if (auto* s = qobject_cast<dlgGaussSetup*>(w)) {
            s->ok_button()->click();
        }
    }

private:
    QWidget* last = nullptr;
};

// Runs the Gaussian stand-in as the user would run Gaussian on one input:
// the input, a blank and the output Gaussian writes; the stand-in copies
// `canned` there.
bool run_standin(const QString& input, const QString& canned, const QString& record)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZIN_STANDIN_OUTPUT", canned);
    env.insert("ZIN_STANDIN_RECORD", record);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZIN_GAUSSIAN_STANDIN),
            {input, QStringLiteral(" "), gaussian_run::output_name(input)});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

class BatchProcessTest : public AppTest {};

TEST_F(BatchProcessTest, SearchResultRoundTripThroughGaussian)
{
    MainWindow& w = start();
    prompts.files.push_back(
        chosen(QString(ZIN_TEST_DATA) + "/compute/vibrate/water.sdf", "SDF (*.sdf *.mol)"));
    w.find_action("&Open...")->trigger();
    ASSERT_EQ(w.get_atom()->get_natom(), 3);
    ASSERT_TRUE(w.find_action("Batch Process Gaussian Results")->isEnabled());

    const QString dir = tmp.path() + "/w.d";
    ASSERT_TRUE(QDir().mkpath(dir));
    {
        Answers answers;
        prompts.files.push_back(chosen(batchdata("butanol_search.sdf"), "SDF (*.sdf *.mol)"));
        prompts.files.push_back(chosen(dir + "/job", "Gaussian Input (*.gjf *.com)"));
        w.find_action("Batch Submit to QM")->trigger();
    }
    ASSERT_TRUE(QFileInfo::exists(dir + "/job.gctrl"));

    // Gaussian on every input but that of c3.
    const QString record = tmp.path() + "/record";
    for (int i : {0, 1, 2, 4}) {
        const QString input = dir + QString("/job_c%1.gjf").arg(i);
        ASSERT_TRUE(QFileInfo::exists(input)) << i;
        ASSERT_TRUE(run_standin(input, batchdata(QString("job_c%1.out").arg(i)), record)) << i;
        ASSERT_TRUE(QFileInfo::exists(dir + QString("/job_c%1.out").arg(i))) << i;
    }
    ASSERT_TRUE(QFileInfo::exists(dir + "/job_c3.gjf"));

    prompts.asked.clear();
    prompts.files.push_back(chosen(dir + "/job.gctrl", "Gauss Control File (*.gctrl)"));
    prompts.files.push_back(chosen(dir + "/processed.gctrl", "Gauss Control (*.gctrl)"));
    w.find_action("Batch Process Gaussian Results")->trigger();

    // -1.5 cm-1 (c1) dropped, -0.5 cm-1 (c2) kept, the later duplicate (c4)
    // and the conformer without an output (c3) dropped.
    gControl& job = *w.get_gauss_control();
    ASSERT_EQ(job.get_nconformer(), 2);
    EXPECT_EQ(job.get_conformer_checkpoint(0), "job_c0.chk");
    EXPECT_EQ(job.get_conformer_checkpoint(1), "job_c2.chk");
    EXPECT_DOUBLE_EQ(job.get_conformer_frequency(1, 0), -0.5);
    EXPECT_NEAR(job.get_mm_energy(1), 1.1178, 1e-6);  // from the search result's title
    // The submitted structure is the outputs' structure, atom by atom.
    const int elements[] = {6, 6, 8, 6, 6};
    for (int j = 0; j < 15; ++j)
        EXPECT_EQ(job.get_atomnum(j), j < 5 ? elements[j] : 1) << j;

    int missing = 0, duplicates = 0;
    for (const auto& a : prompts.asked) {
        missing += a.text.contains("job_c3.out") ? 1 : 0;
        duplicates += a.text == "Duplicate Conformers found  and will be deleted" ? 1 : 0;
        EXPECT_NE(a.title, "Read GaussLog");
    }
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(duplicates, 1);
    // The screen holds the job's structure; the control panel's page is up.
    EXPECT_EQ(w.get_atom()->get_natom(), 15);
    EXPECT_EQ(w.get_current_tool(), 16);
    ASSERT_NE(w.get_gauss_panel(), nullptr);
    EXPECT_EQ(w.get_gauss_panel()->list()->count(), 2);  // the panel lists the kept two

    gControl back(w.get_atom());
    ASSERT_TRUE(
        qmfiles::read_gaussjob(*w.get_finfo(), (dir + "/processed.gctrl").toStdString(), &back));
    ASSERT_EQ(back.get_nconformer(), 2);
    EXPECT_EQ(back.get_conformer_checkpoint(1), "job_c2.chk");
    EXPECT_NEAR(back.get_qm_energy(0), job.get_qm_energy(0), 1e-8);
    EXPECT_EQ(back.get_gauss_job_file(), "job.gjf");

    // Narrowing by keep flags: the dropped conformer goes, the other stays whole.
    const double gibbs = job.get_tc_gibbs(1);
    w.update_gaussControl({false, true});
    ASSERT_EQ(job.get_nconformer(), 1);
    EXPECT_EQ(job.get_conformer_checkpoint(0), "job_c2.chk");
    EXPECT_EQ(job.get_tc_gibbs(0), gibbs);
    w.update_gaussControl({true});
    EXPECT_EQ(job.get_nconformer(), 1);
}
