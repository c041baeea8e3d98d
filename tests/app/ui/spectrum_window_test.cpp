// Display -> Plot IR Spectrum on the frequencies MOPAC computed for
// formaldehyde from the program: the CSV file peaks at the most intense mode,
// and the PNG image has the plot's extent.

#include "app_fixture.h"

#include "model/atom.h"
#include "orbitals/freqData.h"
#include "qm/ui/dlg_mopac.h"
#include "qm/ui/plotSpec.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QStandardPaths>

#include <cmath>

namespace {

// Builds the answer of a user who picked this path and filter. It has to be queued before the
// command that asks for a file is triggered.
prompt::FileChoice chosen(const QString& path, const QString& filter)
{
    prompt::FileChoice c;
    c.accepted = true;
    c.name = path;
    c.filter = filter;
    return c;
}

}  // namespace

class SpectrumWindowTest : public AppTest {};

TEST_F(SpectrumWindowTest, FormaldehydeForceJobPlotsItsIrSpectrum)
{
    const QString mopac = QStandardPaths::findExecutable(QStringLiteral("mopac"));
    if (mopac.isEmpty())
        GTEST_SKIP() << "mopac is not installed";
    // The settings are written and flushed before start(), so that they are in place when the
    // window and the MOPAC dialog look for them.
    QSettings s(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    s.setValue(QStringLiteral("mopacPath"), mopac);
    s.setValue(QStringLiteral("Mopac/Method"), 6);  // PM7
    s.setValue(QStringLiteral("Mopac/Force"), true);
    s.sync();
    MainWindow& w = start();
    prompts.files.push_back(chosen(QString(ZIN_TEST_DATA) + "/compute/vibrate/formaldehyde.sdf",
                                   "SDF (*.sdf *.mol)"));
    w.find_action("&Open...")->trigger();
    ASSERT_EQ(w.get_atom()->get_natom(), 4);

    // No spectrum window without frequencies.
    w.find_action("Plot IR Spectrum")->trigger();
    EXPECT_TRUE(w.findChildren<plotSpec_dialog*>().isEmpty());

    // The answers for the whole run are queued ahead, because trigger() does not return between
    // the questions. File names, buttons and list items each have their own queue.
    prompts.files.push_back(chosen(tmp.path() + "/hcho.mop", "Mopac/Ampac Input (*.mop *.inp *.dat)"));
    prompts.buttons.push_back(prompt::Yes);
    prompts.items.push_back(1);  // the FORCE job, the second of the AUX file
    // The setup dialog is modal and holds up trigger(), so its OK button is pressed from a timer
    // that fires inside the dialog's own event loop. If another widget is modal at that moment,
    // the cast gives null and nothing is pressed.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<dlgMopacSetup*>(QApplication::activeModalWidget()))
            d->ok_button()->click();
    });
    w.find_action("Mopac 2012")->trigger();

    w.find_action("Plot IR Spectrum")->trigger();
    const auto windows = w.findChildren<plotSpec_dialog*>();
    ASSERT_EQ(windows.size(), 1);
    plotSpec_dialog* d = windows[0];

    const PlotSpectrum* plot = d->plot();
    const std::vector<double>& v = plot->values();
    ASSERT_EQ(v.size(), 4000u);

    prompts.files.push_back(chosen(tmp.path() + "/ir.csv", "CSV file (*.csv)"));
    // The dialog's buttons are found by their text, so a changed caption shows up here as a file
    // that was never written.
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == "Write CSV File")
            b->click();
    QFile csv(tmp.path() + "/ir.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Starting below zero lets the first row count even when its value is 0. With equal peaks the
    // first one is kept, because the comparison is strict.
    double peakAt = -1, peak = -1;
    int rows = 0;
    while (!csv.atEnd()) {
        const QList<QByteArray> f = csv.readLine().split(',');
        ASSERT_EQ(f.size(), 2);
        ++rows;
        if (f[1].trimmed().toDouble() > peak) {
            peak = f[1].trimmed().toDouble();
            peakAt = f[0].trimmed().toDouble();
        }
    }
    // One row is written for each of the 4000 points of the curve.
    EXPECT_EQ(rows, 4000);
    // The curve is scaled so that its highest point is 1.
    EXPECT_DOUBLE_EQ(peak, 1.0);
    // The strongest band stands at the most intense mode MOPAC reported
    // (formaldehyde's C=O stretch).
    const FreqData* vib = w.get_freqdata();
    ASSERT_GT(vib->get_nvib(), 0);
    double strongest = -1, at = 0;
    for (int i = 0; i < vib->get_nvib(); ++i)
        if (vib->get_intensity(i) > strongest) {
            strongest = vib->get_intensity(i);
            at = vib->get_frequency(i);
        }
    // These bounds make sure that the mode found is the C=O stretch before the plot is measured
    // against it.
    EXPECT_GT(at, 1600.0);
    EXPECT_LT(at, 2100.0);
    // The peak is read from points at fixed steps, so it may stand a little beside the mode's own
    // frequency.
    EXPECT_LE(std::fabs(peakAt - at), 3.0) << peakAt << " " << at;

    // A 1200 x 400 plot gives a 1199 x 399 image.
    d->plot()->resize(1200, 400);
    // Lets the events that follow the resize be handled before the picture is taken.
    QApplication::processEvents();
    prompts.files.push_back(chosen(tmp.path() + "/ir.png", "PNG file (*.png)"));
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == "Save PNG image")
            b->click();
    const QImage image(tmp.path() + "/ir.png");
    EXPECT_EQ(image.width(), 1199);
    EXPECT_EQ(image.height(), 399);

    // An image that cannot be written is reported.
    prompts.asked.clear();
    prompts.files.push_back(chosen(tmp.path() + "/no/such/dir/ir.png", "PNG file (*.png)"));
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == "Save PNG image")
            b->click();
    // The list was cleared just before the click, so both entries belong to this attempt, and the
    // report of the failure is the second.
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].title, "Save as PNG Image");
}
