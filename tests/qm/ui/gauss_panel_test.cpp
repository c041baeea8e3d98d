// The Gaussian control panel and its spectrum windows on four PM7
// conformers of (R)-2-butanol: the rows and counts, the choice of conformers
// (all, the lowest, row by row), the windows it opens, keeps up to date,
// closes and forgets, the conformer put on screen, printing and the PRN
// export through the panel's button.

#include "formats/hub_fixture.h"
#include "qm/conformer_spectra.h"
#include "qm/gControl.h"
#include "qm/qmfiles.h"
#include "qm/spectrum.h"
#include "qm/ui/dlgGaussControl.h"
#include "qm/ui/dlgPlotGauss.h"
#include "support/gui_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

struct GaussPanel : ::testing::Test, Hub {
    GaussPanel()
    {
        gui_app();
        QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10")).clear();
    }
    void load(const std::string& name = "butanol4.gctrl")
    {
        ASSERT_TRUE(
            qmfiles::read_gaussjob(*hub, std::string(ZIN_TEST_DATA) + "/qm/control/" + name, &job));
        panel.updateGaussControl();
    }
    template <typename W>
    W* child(const QString& text)
    {
        for (W* w : panel.findChildren<W*>())
            if (w->text() == text)
                return w;
        ADD_FAILURE() << "no " << text.toStdString();
        return nullptr;
    }
    QStringList rows() const
    {
        QStringList r;
        for (int i = 0; i < panel.list()->count(); ++i)
            r << panel.list()->item(i)->text();
        return r;
    }
    RecordingPrompt prompts;
    gControl job{atom.get()};
    dlgGaussControl panel{nullptr, &job};
};

template <typename D>
QPushButton* button(D* d, const QString& text)
{
    for (QPushButton* b : d->template findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

}  // namespace

TEST_F(GaussPanel, FreshPanelAndAJob)
{
    EXPECT_TRUE(panel.flags().empty());
    EXPECT_EQ(panel.list()->count(), 0);
    EXPECT_TRUE(child<QRadioButton>("All")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("Lowest Energy")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("Toggle List")->isChecked());
    for (const char* box : {"Plot IR", "Plot VCD", "Plot C NMR", "Plot H NMR"})
        EXPECT_FALSE(child<QCheckBox>(box)->isChecked()) << box;
    ASSERT_NE(child<QLabel>("Conformers (plot,MM Energy, QM Energy)"), nullptr);
    ASSERT_NE(child<QPushButton>("Change Conformer Displayed"), nullptr);

    // An empty job shows zeros.
    panel.updateGaussControl();
    QStringList values;
    for (QLabel* l : panel.findChildren<QLabel*>())
        values << l->text();
    EXPECT_TRUE(values.contains("Unknown Gaussian Job"));
    EXPECT_EQ(values.count("0"), 2);

    load();
    values.clear();
    for (QLabel* l : panel.findChildren<QLabel*>())
        values << l->text();
    EXPECT_TRUE(values.contains("(R)-2-butanol PM7"));
    EXPECT_TRUE(values.contains("15"));
    EXPECT_TRUE(values.contains("4"));
    EXPECT_EQ(panel.flags(), std::deque<bool>(4, true));
    // The MM and QM energies with four significant digits; numbered from 1.
    const QStringList r = rows();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0], "x  Str1  1.467  -0.1113");
    EXPECT_EQ(r[1], "x  Str2  1.598  -0.1144");
    EXPECT_EQ(r[2], "x  Str3  1.118  -0.1143");
    EXPECT_EQ(r[3], "x  Str4  1.673  -0.1101");
}

TEST_F(GaussPanel, ChoosingConformers)
{
    load();
    // "Lowest Energy" marks the conformer of lowest QM energy, here the second.
    child<QRadioButton>("Lowest Energy")->click();
    EXPECT_EQ(panel.flags(), (std::deque<bool>{false, true, false, false}));
    EXPECT_EQ(rows()[0], "   Str1  1.467  -0.1113");
    EXPECT_TRUE(rows()[1].startsWith("x  Str2"));
    child<QRadioButton>("All")->click();
    EXPECT_EQ(panel.flags(), std::deque<bool>(4, true));

    // A click on a row only makes it current until toggling is on.
    panel.list()->setCurrentRow(2);
    EXPECT_EQ(panel.flags(), std::deque<bool>(4, true));
    child<QRadioButton>("Toggle List")->click();
    panel.list()->setCurrentRow(1);
    EXPECT_EQ(panel.flags(), (std::deque<bool>{true, false, true, true}));
    EXPECT_TRUE(rows()[1].startsWith("   Str2"));
    // The rebuild leaves no row current: the same row again flips it back,
    // and the display button does nothing meanwhile.
    EXPECT_EQ(panel.list()->currentRow(), -1);
    QSignalSpy screen(&panel, &dlgGaussControl::updateScreen);
    child<QPushButton>("Change Conformer Displayed")->click();
    EXPECT_EQ(screen.count(), 0);
    panel.list()->setCurrentRow(1);
    EXPECT_EQ(panel.flags(), std::deque<bool>(4, true));
    // A second click on "Toggle List" turns row toggling off; the button stays chosen.
    child<QRadioButton>("Toggle List")->click();
    EXPECT_TRUE(child<QRadioButton>("Toggle List")->isChecked());
    panel.list()->setCurrentRow(3);
    EXPECT_EQ(panel.flags(), std::deque<bool>(4, true));

    // Lowest Energy on an empty job chooses nothing.
    job.init();
    panel.updateGaussControl();
    child<QRadioButton>("Lowest Energy")->click();
    EXPECT_TRUE(panel.flags().empty());
}

TEST_F(GaussPanel, ChangingTheConformerOnScreen)
{
    load();
    ASSERT_EQ(atom->get_natom(), 15);
    // The file put the job's own structure on screen.
    EXPECT_NEAR(atom->get_x(0), job.get_atom_x(0), 1e-9);
    QSignalSpy screen(&panel, &dlgGaussControl::updateScreen);
    panel.list()->setCurrentRow(2);
    child<QPushButton>("Change Conformer Displayed")->click();
    EXPECT_EQ(screen.count(), 1);
    for (int j = 0; j < 15; ++j) {
        EXPECT_DOUBLE_EQ(atom->get_x(j), job.get_conformer_xcoord(2, j));
        EXPECT_DOUBLE_EQ(atom->get_z(j), job.get_conformer_zcoord(2, j));
    }
}

TEST_F(GaussPanel, SpectrumWindowsFollowTheChoice)
{
    load();
    QCheckBox* ir = child<QCheckBox>("Plot IR");
    ir->click();
    plotIR_Dialog* d = panel.ir_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(d->parent(), &panel);
    EXPECT_EQ(d->flags(), std::deque<bool>(4, true));
    // The plot holds the averaged spectrum of all four, normalised.
    std::vector<double> all = conformer_spectra::averaged(job, panel.flags(), conformer_spectra::IR);
    spectrum::normalise(all, spectrum::IR);
    ASSERT_EQ(d->plot()->values().size(), 4000u);
    for (int i = 0; i < 4000; i += 11)
        EXPECT_NEAR(d->plot()->values()[i], all[i], 1e-12);

    // The choice reaches the open window.
    child<QRadioButton>("Lowest Energy")->click();
    EXPECT_EQ(d->flags(), (std::deque<bool>{false, true, false, false}));
    std::vector<double> low = conformer_spectra::averaged(job, d->flags(), conformer_spectra::IR);
    spectrum::normalise(low, spectrum::IR);
    for (int i = 0; i < 4000; i += 11)
        EXPECT_NEAR(d->plot()->values()[i], low[i], 1e-12);

    // Every flag clear: a flat line at zero.
    child<QRadioButton>("Toggle List")->click();
    panel.list()->setCurrentRow(1);
    EXPECT_EQ(d->flags(), std::deque<bool>(4, false));
    for (double v : d->plot()->values())
        EXPECT_EQ(v, 0.0);

    // "Close": one done signal, hidden, the box unchecked.
    QSignalSpy done(d, &plotIR_Dialog::dialogIR_done);
    button(d, "Close")->click();
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(ir->isChecked());
    EXPECT_EQ(panel.ir_dialog(), nullptr);

    // Closing from the window frame does the same.
    ir->click();
    plotIR_Dialog* d2 = panel.ir_dialog();
    ASSERT_NE(d2, nullptr);
    EXPECT_NE(d2, d);
    QSignalSpy done2(d2, &plotIR_Dialog::dialogIR_done);
    d2->close();
    EXPECT_EQ(done2.count(), 1);
    EXPECT_FALSE(d2->isVisible());
    EXPECT_FALSE(ir->isChecked());

    // Unchecking the box destroys the open window without its done signal.
    QCheckBox* vcd = child<QCheckBox>("Plot VCD");
    vcd->click();
    plotVCD_Dialog* v = panel.vcd_dialog();
    ASSERT_NE(v, nullptr);
    QSignalSpy vdone(v, &plotVCD_Dialog::dialogVCD_done);
    QSignalSpy gone(v, &QObject::destroyed);
    vcd->click();
    EXPECT_EQ(gone.count(), 1);
    EXPECT_EQ(vdone.count(), 0);
    EXPECT_EQ(panel.vcd_dialog(), nullptr);
}

TEST_F(GaussPanel, ANewJobForgetsTheOpenWindows)
{
    load();
    QCheckBox* h = child<QCheckBox>("Plot H NMR");
    h->click();
    plotNMR_H_Dialog* old = panel.nmr_h_dialog();
    ASSERT_NE(old, nullptr);
    const std::vector<double> before = old->plot()->values();
    // The proton sticks: the methyl, methine and hydroxyl hydrogens.
    ASSERT_EQ(before.size(), 50u);
    EXPECT_DOUBLE_EQ(*std::max_element(before.begin(), before.end()), 1.0);

    load();
    // The old window stays open with its spectrum and is no longer updated;
    // its box stays checked and the next click opens a new window.
    EXPECT_TRUE(old->isVisible());
    EXPECT_EQ(panel.nmr_h_dialog(), nullptr);
    EXPECT_TRUE(h->isChecked());
    child<QRadioButton>("Lowest Energy")->click();
    EXPECT_EQ(old->flags(), std::deque<bool>(4, true));
    EXPECT_EQ(old->plot()->values(), before);
    h->click();
    plotNMR_H_Dialog* fresh = panel.nmr_h_dialog();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->flags(), (std::deque<bool>{false, true, false, false}));
    // The box shows the new window open (a click on a checked box would
    // otherwise leave it unchecked beside an open window).
    EXPECT_TRUE(h->isChecked());
    // Closing the forgotten window leaves the new one the panel's.
    old->close();
    EXPECT_EQ(panel.nmr_h_dialog(), fresh);
    EXPECT_TRUE(h->isChecked());
    button(fresh, "Close")->click();
    EXPECT_FALSE(h->isChecked());
}

TEST_F(GaussPanel, CarbonNmrWindow)
{
    load();
    child<QCheckBox>("Plot C NMR")->click();
    plotNMR_C_Dialog* c = panel.nmr_c_dialog();
    ASSERT_NE(c, nullptr);
    const std::vector<double>& s = c->plot()->values();
    ASSERT_EQ(s.size(), 200u);
    // Four carbons per conformer near 186 - shift; the oxygen (300) is off the grid.
    int sticks = 0;
    for (double v : s)
        sticks += v > 0.0;
    EXPECT_GE(sticks, 4);
    EXPECT_GT(s[117], 0.0);  // the carbinol carbon, 186 - 69
    EXPECT_DOUBLE_EQ(s[0], 0.0);
}

TEST_F(GaussPanel, PrintingKeepsThePlotOnScreen)
{
    load();
    child<QCheckBox>("Plot VCD")->click();
    plotVCD_Dialog* d = panel.vcd_dialog();
    ASSERT_NE(d, nullptr);
    d->resize(800, 400);
    QApplication::processEvents();
    const int x = d->plot()->get_plot_xmax(), y = d->plot()->get_plot_ymax();
    EXPECT_EQ(x, d->plot()->width() - 1);
    EXPECT_EQ(y, d->plot()->height() - 1);
    EXPECT_GT(x, 600);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("vcd.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    d->print_to(&printer);
    EXPECT_EQ(d->plot()->get_plot_xmax(), x);
    EXPECT_EQ(d->plot()->get_plot_ymax(), y);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_GT(file.size(), 1000);

    // The NMR windows' "Print" asks for a printer too; cancelled, nothing changes.
    child<QCheckBox>("Plot H NMR")->click();
    plotNMR_H_Dialog* h = panel.nmr_h_dialog();
    ASSERT_NE(h, nullptr);
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        if (auto* p = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            p->reject();
        }
    });
    button(h, "Print")->click();
    EXPECT_TRUE(asked);
}

TEST_F(GaussPanel, PlotLayoutOnItsSmallestExtent)
{
    load();
    child<QCheckBox>("Plot IR")->click();
    PlotWindow* p = panel.ir_dialog()->plot();
    EXPECT_EQ(p->minimumSize(), QSize(600, 200));
    // On 600 x 200 the inner span runs from x = 59 to 539 and the IR axis
    // lies at y = 47: its line is the one black row across the whole span.
    p->resize(600, 200);
    QApplication::processEvents();
    QImage image(600, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    p->paint_window(&painter);
    painter.end();
    auto black = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    int row = -1;
    for (int y = 0; y < 200; ++y) {
        bool across = true;
        for (int x = 60; x < 539 && across; x += 3)
            across = black(x, y);
        if (across && y > 35 && y < 60)
            row = y;
    }
    EXPECT_EQ(row, 47);
    EXPECT_TRUE(black(59, 47));
    EXPECT_TRUE(black(539, 47));
    EXPECT_FALSE(black(57, 47));
    EXPECT_FALSE(black(541, 47));
}

TEST_F(GaussPanel, WritePrnFilesButton)
{
    load();
    QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"))
        .setValue(QStringLiteral("Save Molecule Path"), tmp.path());
    // Cancelled: no file.
    child<QPushButton>("Write PRN Files")->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, "save");
    EXPECT_EQ(prompts.asked[0].title, "Save PRN files");
    EXPECT_EQ(prompts.asked[0].text, tmp.path());
    EXPECT_EQ(prompts.asked[0].filters, QStringList{"VCD PRN File (*.prn)"});
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());

    prompt::FileChoice c;
    c.accepted = true;
    c.name = tmp.path() + "/butanol.txt";
    prompts.files.push_back(c);
    child<QPushButton>("Write PRN Files")->click();
    QStringList written = QDir(tmp.path()).entryList(QDir::Files);
    written.sort();
    EXPECT_EQ(written, (QStringList{"butanol_c0.txt", "butanol_c1.txt", "butanol_c2.txt",
                                    "butanol_c3.txt", "butanol_ir_ave.prn",
                                    "butanol_vcd_ave.prn"}));
    EXPECT_EQ(prompts.asked.size(), 2u);  // no message

    // A file that cannot be written is named in one message.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("busy_c2.prn"));
    c.name = tmp.path() + "/busy";
    prompts.files.push_back(c);
    child<QPushButton>("Write PRN Files")->click();
    ASSERT_EQ(prompts.asked.size(), 4u);
    EXPECT_EQ(prompts.asked[3].title, "Write PRN Files");
    EXPECT_TRUE(prompts.asked[3].text.contains("busy_c2.prn"));
    EXPECT_FALSE(prompts.asked[3].text.contains("busy_c1.prn"));
    EXPECT_TRUE(QFile::exists(tmp.path() + "/busy_c3.prn"));
}

TEST_F(GaussPanel, OneConformersSpectrum)
{
    load();
    std::vector<double> grid(4000, 7.0);
    ASSERT_TRUE(panel.prepare_ir_spectrum(1, grid));
    EXPECT_DOUBLE_EQ(*std::max_element(grid.begin(), grid.end()), 1.0);
    ASSERT_TRUE(panel.prepare_vcd_spectrum(0, grid));
    const auto [lo, hi] = std::minmax_element(grid.begin(), grid.end());
    EXPECT_NEAR(*hi - *lo, 1.0, 1e-12);
    // No conformer 4 in a job of four: the grid stays as it was.
    std::vector<double> untouched(4000, 7.0);
    EXPECT_FALSE(panel.prepare_vcd_spectrum(4, untouched));
    EXPECT_FALSE(panel.prepare_ir_spectrum(-1, untouched));
    EXPECT_EQ(untouched, std::vector<double>(4000, 7.0));
}

TEST_F(GaussPanel, PrnOfAnEmptyJobAndOfOneWithoutModeSlots)
{
    // An empty job: the file dialog all the same, no conformer file, two
    // sum files of zeros.
    panel.updateGaussControl();
    prompt::FileChoice c;
    c.accepted = true;
    c.name = tmp.path() + "/empty.prn";
    prompts.files.push_back(c);
    child<QPushButton>("Write PRN Files")->click();
    ASSERT_EQ(prompts.asked.size(), 1u);
    QStringList written = QDir(tmp.path()).entryList(QDir::Files);
    written.sort();
    EXPECT_EQ(written, (QStringList{"empty_ir_ave.prn", "empty_vcd_ave.prn"}));
    std::ifstream in((tmp.path() + "/empty_ir_ave.prn").toStdString());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        EXPECT_EQ(line, std::string(6 - std::to_string(n).size(), ' ') + std::to_string(n) +
                            "    0.0000");
    }
    EXPECT_EQ(n, 4000);

    // A conformer record without mode slots (no atoms): no file dialog, no
    // file, and a message that says why.
    job.init();
    job.set_nconformer(1);
    panel.updateGaussControl();
    prompts.files.push_back(c);
    child<QPushButton>("Write PRN Files")->click();
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked.back().kind, "message");
    EXPECT_EQ(prompts.asked.back().title, "Write PRN Files");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 2);
}

namespace {

// A paint device that keeps the texts drawn on it.
class TextEngine : public QPaintEngine {
public:
    QStringList texts;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }
};

class TextDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 600;
        case PdmHeight: return 200;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return 1 * QPaintDevice::devicePixelRatioFScale();
        default: return 0;
        }
    }
    mutable TextEngine engine;
};

}  // namespace

TEST_F(GaussPanel, TitlesAndAxisLabelsOfTheFourKinds)
{
    load();
    struct Case {
        const char* box;
        const char* title;
        QStringList labels;
    } cases[] = {
        {"Plot IR", "Boltzmann Weighted IR Sprectrum", {"4000", "0", "3000", "2000", "1000"}},
        {"Plot VCD", "Boltzmann Weighted VCD Sprectrum", {"4000", "0", "3000", "2000", "1000"}},
        {"Plot C NMR", "Boltzmann Weighted C NMR Sprectrum", {"200", "0", "150", "100", "50"}},
        {"Plot H NMR", "Boltzmann Weighted H NMR Sprectrum", {"50", "0", "37.5", "25", "12.5"}},
    };
    for (const Case& c : cases) {
        child<QCheckBox>(c.box)->click();
        PlotWindow* plot = nullptr;
        for (plotGaussDialog* d : panel.findChildren<plotGaussDialog*>())
            if (d->isVisible())
                plot = d->plot();
        ASSERT_NE(plot, nullptr) << c.box;
        TextDevice device;
        QPainter painter(&device);
        plot->paint_window(&painter);
        painter.end();
        EXPECT_EQ(device.engine.texts, QStringList({c.title, "(R)-2-butanol PM7"}) + c.labels)
            << c.box;
        child<QCheckBox>(c.box)->click();  // closes it again
    }
}
