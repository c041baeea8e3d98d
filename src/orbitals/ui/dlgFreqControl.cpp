/*
 * Shows a molecule's vibrations: the user picks a frequency from a list or a plot, and the atoms
 * swing along that normal mode on screen, into a movie or into a structure file. Starting stores
 * the rest coordinates, copies the chosen mode into the displacement arrays and runs a timer whose
 * ticks place the atoms at rest plus a sine offset and advance the shared phase. Movie making
 * rides on the same ticks, while the VMD export steps the phase in its own loop. Rest coordinates
 * must be stored before atoms are displaced, and an empty store means that no animation holds the
 * geometry.
 */
#include "orbitals/ui/dlgFreqControl.h"

#include "analysis/movieEncoder.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "orbitals/freqData.h"
#include "orbitals/ui/plotIr.h"
#include "view/ui/glwidget.h"
#include "view/ui/narrowPage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Twenty steps make one full swing: 20 * 0.314159265 is 6.2831853. With a tick each 100 ms, a
// swing lasts about two seconds.
constexpr double kPhaseStep = 0.314159265;
constexpr double kTwoPi = 6.2831853;

// Six significant digits, so 1234.5678 is shown as 1234.57.
QString number(double v) { return QString::number(v, 'g', 6); }

}  // namespace

// The view may be null, and its uses here are guarded for that. The atom and vibration pointers
// are used unchecked, so they must be valid for as long as the panel is in use.
dlgFreqControl::dlgFreqControl(QWidget* parent, Atom* a, FreqData* vib, GLWidget* view)
    : QWidget(parent), atom(a), curVib(vib), glwidget(view)
{
    setObjectName(QStringLiteral("Vibrations"));
    plot = new plotIr(this, curVib);
    startA = new QPushButton(tr("Start Animation"), this);
    stopA = new QPushButton(tr("Stop Animation"), this);
    movieButton = new QPushButton(tr("Make Movie of Animation"), this);
    vmdButton = new QPushButton(tr("Output Files for VMD"), this);
    curFreq = new QLabel(tr(" "), this);
    curAmp = new QDoubleSpinBox(this);
    curAmp->setMinimum(0.1);
    curAmp->setMaximum(1.0);
    curAmp->setSingleStep(0.1);
    // Set before valueChanged is connected below, so this initial value does not reach changeAmp.
    curAmp->setValue(0.1);
    selFreq = new QComboBox(this);
    vibTimer = new QTimer(this);

    auto* box = new QVBoxLayout(this);
    box->addWidget(plot);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Selected Freq"), this), 0, 0);
    grid->addWidget(curFreq, 0, 1);
    grid->addWidget(new QLabel(tr("SelFreq"), this), 1, 0);
    grid->addWidget(selFreq, 1, 1);
    grid->addWidget(startA, 2, 0);
    grid->addWidget(stopA, 2, 1);
    grid->addWidget(new QLabel(tr("Amplitude"), this), 3, 0);
    grid->addWidget(curAmp, 3, 1);
    grid->addWidget(movieButton, 4, 0);
    grid->addWidget(vmdButton, 4, 1);
    box->addLayout(grid);

    let_lists_narrow(this);

    connect(selFreq, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &dlgFreqControl::selFreqChanged);
    connect(plot, &plotIr::changeFrequency, this, &dlgFreqControl::update_freq);
    connect(startA, &QPushButton::clicked, this, &dlgFreqControl::start_animation);
    connect(stopA, &QPushButton::clicked, this, &dlgFreqControl::stop_animation);
    connect(vibTimer, &QTimer::timeout, this, &dlgFreqControl::redraw);
    connect(curAmp, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &dlgFreqControl::changeAmp);
    connect(movieButton, &QPushButton::clicked, this, &dlgFreqControl::make_movie);
    connect(vmdButton, &QPushButton::clicked, this, &dlgFreqControl::vmd_output);
}

bool dlgFreqControl::animating() const { return vibTimer->isActive(); }

// May be called while the animation already runs. Only the first call records the view's editing
// state; a second would otherwise read the lock's own "off" and end_timer would then leave editing
// disabled.
void dlgFreqControl::begin_timer()
{
    // Mouse edits would act on a displaced geometry: the view only turns and
    // shifts the picture while the atoms swing.
    if (glwidget && !editLocked) {
        editWas = glwidget->get_editing_enabled();
        glwidget->set_editing_enabled(false);
        editLocked = true;
    }
    vibTimer->start(100);
}

void dlgFreqControl::end_timer()
{
    vibTimer->stop();
    if (glwidget && editLocked) {
        glwidget->set_editing_enabled(editWas);
        editLocked = false;
    }
}

// Returns an empty string when the modes can be applied, otherwise the message for the user. The
// modes cover the atoms from get_first_atom() to the last one, with three components per atom: for
// 12 atoms and first atom 9, three atoms move and a mode needs 9 components.
QString dlgFreqControl::check_modes() const
{
    if (curVib->get_nvib() == 0)
        return tr("No vibration data found.");
    const int from = curVib->get_first_atom();
    const int moved = atom->get_natom() - from;
    const int len = curVib->get_nvib_length();
    if (from < 0 || moved <= 0 || len != 3 * moved)
        return tr("The normal modes do not fit the structure on screen: they have %1 components, "
                  "and the %2 atoms they belong to need %3.")
            .arg(len)
            .arg(std::max(moved, 0))
            .arg(3 * std::max(moved, 0));
    // load_mode relies on this: a mode number below get_nvib() then also has a row of components.
    if (curVib->get_nmode_rows() < curVib->get_nvib())
        return tr("The normal-mode data are incomplete: %1 frequencies but %2 modes.")
            .arg(curVib->get_nvib())
            .arg(curVib->get_nmode_rows());
    return QString();
}

void dlgFreqControl::initialize()
{
    plot->init();
    curFreq->setText(plot->selection_valid() ? number(curVib->get_frequency(plot->get_selectFreq()))
                                             : QStringLiteral(" "));
    // The modes may not fit the structure here, since check_modes is not consulted. Hence the
    // clamping to zero, which keeps the array sizes from going negative.
    first = std::max(0, curVib->get_first_atom());
    const size_t n = static_cast<size_t>(std::max(0, atom->get_natom() - first));
    vib_x.assign(n, 0.0);
    vib_y.assign(n, 0.0);
    vib_z.assign(n, 0.0);
    // Without the block, clearing a filled list would call selFreqChanged with index -1 halfway
    // through the rebuild.
    selFreq->blockSignals(true);
    selFreq->clear();
    selFreq->blockSignals(false);
    // The rigid translations and rotations some programs store after the
    // vibrations (frequency 0, no motion) are no modes to show.
    int listed = curVib->get_nvib();
    const int len = std::min(curVib->get_nvib_length(), 3 * static_cast<int>(n));
    // An entry is still when its frequency is exactly 0 and none of its components moves an atom.
    // A zero frequency without a stored row counts as still too.
    auto still = [&](int m) {
        if (curVib->get_frequency(m) != 0.0)
            return false;
        for (int j = 0; m < curVib->get_nmode_rows() && j < len; ++j)
            if (curVib->get_normal_mode(m, j) != 0.0)
                return false;
        return true;
    };
    // Only the tail is trimmed, so a list index remains the mode number. With 9 entries whose last
    // 6 are still, 3 are listed; a still entry ahead of a real mode stays in the list.
    while (listed > 0 && still(listed - 1))
        --listed;
    for (int i = 0; i < listed; ++i)
        selFreq->addItem(number(curVib->get_frequency(i)));
    selFreq->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits nothing when the index does not change. With
    // an empty list this passes -1 on to the plot.
    selFreqChanged(selFreq->currentIndex());
}

void dlgFreqControl::selFreqChanged(int index)
{
    plot->set_selectFreq(index);
    curFreq->setText(plot->selection_valid() ? number(curVib->get_frequency(index))
                                             : QStringLiteral(" "));
    plot->update();
}

// Answers the plot's changeFrequency signal. Reloading the displacement arrays lets a running
// animation go over to the new mode at its next tick, with phase and rest geometry unchanged.
void dlgFreqControl::update_freq()
{
    if (!plot->selection_valid()) {
        curFreq->setText(QStringLiteral(" "));
        return;
    }
    curFreq->setText(number(curVib->get_frequency(plot->get_selectFreq())));
    load_mode();
}

// Copies the selected mode into the arrays that displace reads. On false, with no valid selection
// or modes that do not fit, the arrays keep their former contents.
bool dlgFreqControl::load_mode()
{
    const int m = plot->get_selectFreq();
    if (m < 0 || m >= curVib->get_nvib() || !check_modes().isEmpty())
        return false;
    first = curVib->get_first_atom();
    const int n = atom->get_natom() - first;
    vib_x.assign(n, 0.0);
    vib_y.assign(n, 0.0);
    vib_z.assign(n, 0.0);
    for (int j = 0; j < 3 * n; ++j) {
        const double c = curVib->get_normal_mode(m, j);
        // Components are stored as x, y, z per atom: j = 7 gives 7 % 3 = 1 and 7 / 3 = 2, the y
        // shift of the third moving atom.
        std::vector<double>& v = j % 3 == 0 ? vib_x : j % 3 == 1 ? vib_y : vib_z;
        v[j / 3] = c;
    }
    return true;
}

void dlgFreqControl::save_rest()
{
    // While an animation runs the saved geometry is the rest geometry; the
    // displaced one on screen is never saved in its place.
    if (!old_x.empty() && static_cast<int>(old_x.size()) == atom->get_natom())
        return;
    atom->save_coordinates(old_x, old_y, old_z);
}

// Clearing the arrays also marks the geometry as free, so the next save_rest takes a new copy.
// Calling this with nothing stored changes no atom.
void dlgFreqControl::restore_rest()
{
    // A structure replaced meanwhile is not overwritten with the old one.
    if (!old_x.empty() && static_cast<int>(old_x.size()) == atom->get_natom())
        atom->restore_coordinates(old_x, old_y, old_z);
    old_x.clear();
    old_y.clear();
    old_z.clear();
}

// Offsets are taken from the rest coordinates and not from the current ones, so errors do not
// build up over the ticks. Needs save_rest and load_mode first, as old_x is indexed without a
// check.
void dlgFreqControl::displace()
{
    const double s = std::sin(osc);
    for (size_t k = 0; k < vib_x.size(); ++k) {
        const int i = first + static_cast<int>(k);
        const double dx = amp * vib_x[k] * s, dy = amp * vib_y[k] * s, dz = amp * vib_z[k] * s;
        // The offset is added twice, so the peak shift is 2 * amp * component: amplitude 0.1 and
        // component 0.5 move the atom by 0.1 at sin = 1.
        atom->set_x(i, old_x[i] + dx + dx);
        atom->set_y(i, old_y[i] + dy + dy);
        atom->set_z(i, old_z[i] + dz + dz);
    }
}

void dlgFreqControl::start_animation()
{
    const QString problem = check_modes();
    if (!problem.isEmpty()) {
        prompt::information(tr("Vibrations"), problem);
        return;
    }
    save_rest();
    if (!load_mode()) {
        restore_rest();
        return;
    }
    begin_timer();
}

void dlgFreqControl::stop_animation()
{
    // The timer goes first, so that no later tick finds the rest coordinates cleared.
    end_timer();
    restore_rest();
    if (glwidget)
        glwidget->update();
}

void dlgFreqControl::stop_timer()
{
    // When idle there is nothing to put back, and the view is not redrawn.
    if (!vibTimer->isActive() && old_x.empty())
        return;
    stop_animation();
}

void dlgFreqControl::redraw()
{
    // The atoms were replaced under the animation: nothing of it applies.
    if (static_cast<int>(old_x.size()) != atom->get_natom() ||
        first + static_cast<int>(vib_x.size()) > atom->get_natom()) {
        end_timer();
        old_x.clear();
        old_y.clear();
        old_z.clear();
        make_Movie = false;
        return;
    }
    displace();
    if (glwidget)
        glwidget->update();
    osc += kPhaseStep;
    if (osc > kTwoPi)
        osc = 0.0;
    // Kept last because store_frame may end the movie and put the atoms back to rest.
    if (make_Movie)
        store_frame();
}

void dlgFreqControl::store_frame()
{
    const QString name = movie::frame_name(movie_count) + QStringLiteral(".png");
    const QString path = QDir(snapShots).filePath(name);
    // The picture of this tick's geometry, drawn off screen now rather than
    // the one last painted.
    const QImage img = glwidget ? glwidget->render_image() : QImage();
    if (img.isNull()) {
        abort_movie(tr("The view could not draw movie frame %1.").arg(name));
        return;
    }
    if (!img.save(path, "PNG")) {
        abort_movie(tr("The movie frame %1 could not be written.").arg(path));
        return;
    }
    // The list holds bare file names, which finish_movie later deletes relative to the frame
    // folder.
    if (!frames.contains(name))
        frames << name;
    if (frameHook)
        frameHook(path);
    ++movie_count;
    // Frames 0 to 100 are taken, 101 in all, or about five swings.
    if (movie_count > 100)
        finish_movie();
}

// The atoms are back at rest and editing is restored before the warning appears. The frame files
// and their folder are left alone.
void dlgFreqControl::abort_movie(const QString& why)
{
    end_timer();
    make_Movie = false;
    restore_rest();
    if (glwidget)
        glwidget->update();
    prompt::warning(QStringLiteral("Zintary"),
                    why + tr(" No movie was made; the frames written are kept in %1.").arg(snapShots));
}

void dlgFreqControl::finish_movie()
{
    end_timer();
    make_Movie = false;
    restore_rest();
    if (glwidget)
        glwidget->update();
    const QString dir =
        finfo ? finfo->get_zintaryDir() : QCoreApplication::applicationDirPath();
    // The pattern has to match the names that store_frame gives the frames.
    const movie::Result r = movie::encode(movie::find_encoder(dir), snapShots,
                                          QStringLiteral("test%5d.png"), movieFile);
    // Returning here keeps the frames on disk when encoding fails.
    if (!r.ok) {
        prompt::warning(QStringLiteral("Zintary"), r.message);
        return;
    }
    // The movie holds the frames now: only the files this take wrote go, and
    // their folder when that leaves it empty.
    QDir folder(snapShots);
    for (const QString& f : frames)
        folder.remove(f);
    // rmdir removes only an empty folder, so one holding other files survives.
    QDir(QFileInfo(snapShots).absolutePath()).rmdir(QFileInfo(snapShots).fileName());
}

void dlgFreqControl::make_movie()
{
    if (!finfo)
        return;
    movieFile.clear();
    // The file dialog reports its append choice through this shared flag. The choice is read after
    // the dialog, then the earlier value is put back, even if the user cancelled.
    const bool oldAppend = finfo->get_append();
    int type = -1;
    const QString name = finfo->get_writefileName(
        tr("Save Movie File"), {tr("Save Movie File (*.avi)")}, &type);
    const bool appendAsked = finfo->get_append();
    finfo->set_append(oldAppend);
    if (name.isEmpty())
        return;
    if (appendAsked) {
        prompt::warning(QStringLiteral("Zintary"),
                        tr("A movie cannot be appended to. Choose Overwrite to replace %1.").arg(name));
        return;
    }
    // The comparison is case-sensitive: "clip.AVI" is refused.
    if (!name.endsWith(QStringLiteral(".avi"))) {
        prompt::warning(QStringLiteral("Zintary"), tr("Must specify a valid .avi filename"));
        return;
    }
    if (!name.contains(QLatin1Char('/'))) {
        prompt::warning(QStringLiteral("Zintary"), tr("Invalid filename. Must have full path"));
        return;
    }
    const QString problem = check_modes();
    if (!problem.isEmpty()) {
        prompt::information(tr("Vibrations"), problem);
        return;
    }
    QString why;
    const QString folder = movie::frame_folder(name, {}, &why);
    if (folder.isEmpty()) {
        prompt::warning(QStringLiteral("Zintary"), why);
        return;
    }
    snapShots = folder;
    movieFile = name;
    frames.clear();
    // If an animation is already running, its stored rest geometry is kept and the movie carries
    // on from the current phase.
    save_rest();
    if (!load_mode()) {
        restore_rest();
        return;
    }
    make_Movie = true;
    movie_count = 0;
    begin_timer();
}

void dlgFreqControl::vmd_output()
{
    if (!finfo)
        return;
    // Puts the atoms back to rest before the checks and the dialog, so no tick moves them during
    // the export.
    if (vibTimer->isActive() || !old_x.empty())
        stop_animation();
    const QString problem = check_modes();
    if (!problem.isEmpty()) {
        prompt::information(tr("Vibrations"), problem);
        return;
    }
    QSettings settings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10"));
    const QString dir = settings.value(QStringLiteral("Save Molecule Path")).toString();
    const QStringList filters{tr("PDB (*.pdb)"), tr("XYZ (*.xyz)")};
    const prompt::FileChoice c =
        prompt::saveFile(tr("Save Vibration Structures for VMD"), dir, filters, QString());
    if (!c.accepted || c.name.isEmpty())
        return;
    const bool pdb = c.filter == filters[0];
    const int type = pdb ? ftype::PDB : ftype::XYZ;
    settings.setValue(QStringLiteral("Save Image Filter"), c.filter);
    settings.setValue(QStringLiteral("Save Image Path"), QFileInfo(c.name).absolutePath());
    finfo->set_write_file(QFileInfo(c.name).fileName(), c.name, type);
    save_rest();
    if (!load_mode()) {
        restore_rest();
        return;
    }
    const bool oldAppend = finfo->get_append();
    const std::string path = c.name.toStdString();
    // Writes 20 structures, about one full swing, starting at whatever phase the last animation
    // left.
    for (int j = 0; j < 20; ++j) {
        displace();
        if (glwidget)
            glwidget->update();
        osc += kPhaseStep;
        if (osc > kTwoPi)
            osc = 0.0;
        // The first structure starts the file and the other 19 are appended to it. The user's own
        // append setting is put back after the loop, also when a write fails.
        finfo->set_append(j != 0);
        const bool ok = pdb ? finfo->write_pdb(path) : finfo->write_xyz(path);
        if (!ok)
            break;
    }
    finfo->set_append(oldAppend);
    restore_rest();
    if (glwidget)
        glwidget->update();
}
