/*
 * Runs a panel that shows numbered structures one after another in the shared atom store and can
 * turn that sequence into a movie. Opening a file either registers it with the file hub as an
 * ordinary multi-structure file or loads a reaction path into memory, and two flags remember which
 * source is active. Playing, looping, stepping and recording all go through one frame routine,
 * which picks the source, refills the store, repaints the view and calls the hook. The loops
 * handle pending events after each frame, which is how the Stop flag gets set while they run. A
 * streamed dump must be opened before its first frame and closed after its last.
 */
#include "analysis/ui/dlgMovie.h"

#include "analysis/movieEncoder.h"
#include "analysis/ui/plotArea.h"
#include "model/elements.h"
#include "formats/files.h"
#include "model/atom.h"
#include "model/prompt.h"
#include "view/ui/glwidget.h"
#include "view/ui/narrowPage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <fstream>

namespace {

// Compared with the hub's input file type: a match makes play, loop and record read the file as a
// forward stream instead of fetching frames by number.
constexpr int kLammpsDump = 28;
// The largest count an export accepts: 10000 structures pass choose_movie and 10001 are refused.
// Plain playback has no such limit.
constexpr int kMaxFrames = 10000;

}  // namespace

dlgMovie::dlgMovie(QWidget* parent, Atom* a, GLWidget* view) : QWidget(parent), atom(a), glwidget(view)
{
    setObjectName(QStringLiteral("Movie"));
    fileTxt = new QLabel(tr("Structure #/#"), this);
    progressBar = new QProgressBar(this);
    playMovieButton = new QPushButton(tr("Play"), this);
    stopMovieButton = new QPushButton(tr("Stop"), this);
    loopMovieButton = new QPushButton(tr("Loop"), this);
    stepMovieButton = new QPushButton(tr("Step"), this);
    makeMovieButton = new QPushButton(tr("Create AVI Movie"), this);
    makePictButton = new QPushButton(tr("Create POV_Ray Movie"), this);
    keepFilesButton = new QCheckBox(tr("Keep Movie Intermediate Files"), this);
    reverseIRC = new QCheckBox(tr("Reverse IRC"), this);
    orientStr = new QCheckBox(tr("Orient Structure"), this);
    readFileButton = new QPushButton(tr("Open Structure File"), this);

    auto* box = new QVBoxLayout(this);
    box->addWidget(fileTxt);
    box->addWidget(progressBar);
    auto* grid = new QGridLayout;
    grid->addWidget(playMovieButton, 0, 0);
    grid->addWidget(stopMovieButton, 0, 1);
    grid->addWidget(loopMovieButton, 1, 0);
    grid->addWidget(stepMovieButton, 1, 1);
    grid->addWidget(makeMovieButton, 2, 0);
    grid->addWidget(makePictButton, 2, 1);
    box->addLayout(grid);
    box->addWidget(keepFilesButton);
    box->addWidget(reverseIRC);
    box->addWidget(orientStr);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(readFileButton);
    row->addStretch();
    box->addLayout(row);
    plot = new PlotArea(this);
    printButton = new QPushButton(tr("Print IRC"), this);
    box->addWidget(plot);
    box->addWidget(printButton);
    box->addStretch();
    // The profile plot and its print button only make sense for a reaction path, so they stay
    // hidden until update_dialog finds one loaded.
    plot->hide();
    printButton->hide();

    let_lists_narrow(this);

    // No operation reads the orientation box.
    orientStr->setEnabled(false);
    // The POV-Ray movie waits for the view's scene writer.
    makePictButton->setEnabled(false);

    connect(playMovieButton, &QPushButton::clicked, this, &dlgMovie::play_movie);
    connect(stopMovieButton, &QPushButton::clicked, this, &dlgMovie::stop_movie);
    connect(loopMovieButton, &QPushButton::clicked, this, &dlgMovie::loop_movie);
    connect(stepMovieButton, &QPushButton::clicked, this, &dlgMovie::step_movie);
    connect(makeMovieButton, &QPushButton::clicked, this, &dlgMovie::make_movie);
    connect(makePictButton, &QPushButton::clicked, this, &dlgMovie::make_povray);
    // keepMovieFiles flips a flag instead of reading the box, so it hangs on clicked, which
    // setChecked does not emit. With toggled, the setChecked call in init could flip the flag out
    // of step with the box.
    connect(keepFilesButton, &QCheckBox::clicked, this, &dlgMovie::keepMovieFiles);
    connect(readFileButton, &QPushButton::clicked, this, &dlgMovie::read_file);
    connect(printButton, &QPushButton::clicked, this, &dlgMovie::printIRC);
    // Must come last, because init writes to the label, bar, boxes, plot and print button created
    // above.
    init();
}

void dlgMovie::set_scene_writer(std::function<bool()> options,
                                std::function<bool(const QString&)> writer)
{
    sceneOptions = std::move(options);
    sceneWriter = std::move(writer);
    // Both callbacks are tested, so passing an empty one disables the button again. make_povray
    // repeats the test because it is a public slot that can be called without the button.
    makePictButton->setEnabled(sceneOptions && sceneWriter);
}

// Returns the panel to its state before a file was read. The path data stay in memory, but with
// both path flags down playback no longer consults them.
void dlgMovie::init()
{
    istart_str = icur_str = iend_str = 1;
    do_irc = do_mop_irc = false;
    keepFiles = false;
    istop = 0;
    keepFilesButton->setChecked(false);
    reverseIRC->setChecked(false);
    reverseIRC->setEnabled(false);
    plot->hide();
    printButton->hide();
    // The range is set before the value because QProgressBar ignores a value outside its range. A
    // range of 1 to 1 also avoids 0 to 0, which Qt draws as a busy indicator.
    progressBar->setRange(1, 1);
    progressBar->setValue(1);
    fileTxt->setText(tr("Structure %1/%2").arg(icur_str).arg(iend_str));
}

// Only the first line containing "KEYWORDS" decides, by a plain case-sensitive substring search.
// IRC is tested before DRC, so a line holding both gives 1. A file that cannot be opened, or has
// no such line, gives 0 and is treated as ordinary.
int dlgMovie::check_mopac_file(const std::string& filename)
{
    std::ifstream in(filename);
    if (!in)
        return 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("KEYWORDS") == std::string::npos)
            continue;
        if (line.find("IRC") != std::string::npos)
            return 1;
        if (line.find("DRC") != std::string::npos)
            return 2;
        // Stops at the first keyword line even without a match, so a later line mentioning IRC
        // cannot change the answer.
        return 0;
    }
    return 0;
}

void dlgMovie::read_file()
{
    if (!finfo)
        return;
    QStringList filters;
    for (int t : {ftype::ZNT, ftype::SDF, ftype::MOL2, ftype::XYZ, ftype::CML, ftype::GAUSS_OUTPUT,
                  ftype::GAUSS_IRC, ftype::GAUSS_FCHK, ftype::MOPAC_AUX, ftype::GAMESS_OUTPUT,
                  ftype::LAMMPS_DUMP})
        filters << Finfo::ftype_to_filter(t);
    int type = -1;
    const QString path = finfo->get_readfileName(tr("Read Structure File"), filters, &type);
    if (path.isEmpty())
        return;
    // The file filter cannot tell a path from an ordinary MOPAC file, so the content refines the
    // type. The dispatch below relies on the refined value.
    if (type == ftype::MOPAC_AUX) {
        const int kind = check_mopac_file(path.toStdString());
        if (kind == 1)
            type = ftype::MOPAC_IRC;
        else if (kind == 2)
            type = ftype::MOPAC_DRC;
    }
    const QString name = QFileInfo(path).fileName();
    if (type == ftype::MOPAC_IRC || type == ftype::MOPAC_DRC) {
        read_mopac(path, name, type);
        return;
    }
    // A formatted checkpoint file counts as a path only when it holds IRC data; otherwise it falls
    // through to the ordinary route.
    if (type == ftype::GAUSS_IRC
        || (type == ftype::GAUSS_FCHK && fchk_has_irc(path.toStdString()))) {
        read_gauss(path, name, type);
        return;
    }
    finfo->set_read_file(name, path, type);
    finfo->set_recent_file(name, path, type);
    // Both flags must be down before update_dialog runs, or it would show a path read earlier
    // instead of the new file.
    do_irc = do_mop_irc = false;
    finfo->check_numstr();
    if (finfo->get_numstr() > 1) {
        update_dialog();
        return;
    }
    prompt::information(tr("Movie Setup"), tr("There appears to be only one structure in this file."));
}

// Parses into a local path and checks it completely before touching anything shared, so each early
// return leaves the previous file, path and atoms in place.
void dlgMovie::read_mopac(const QString& path, const QString& name, int type)
{
    MopacPath p;
    QString why;
    if (!read_mopac_path(path.toStdString(), type == ftype::MOPAC_IRC, p, &why)) {
        prompt::information(tr("Movie Setup"), why);
        return;
    }
    // An unknown symbol is refused here because the atoms are created from these symbols further
    // down.
    for (const std::string& s : p.symbols)
        if (get_element_number(s) < 1) {
            prompt::information(tr("Movie Setup"),
                                tr("The element %1 of %2 is not known; the path cannot be played.")
                                    .arg(QString::fromStdString(s), name));
            return;
        }
    if (p.npoints() < 1) {
        prompt::information(tr("Movie Setup"),
                            tr("There appears to be only one structure in this file."));
        return;
    }
    finfo->set_read_file(name, path, type);
    finfo->set_recent_file(name, path, type);
    mopPath = std::move(p);
    mopIrc = type == ftype::MOPAC_IRC;
    do_irc = false;
    do_mop_irc = true;
    // The atoms are built once, from the path's starting coordinates. Later frames only move them,
    // so their number and order must stay as they are in the path arrays.
    atom->init();
    atom->increment_molecule();
    for (int i = 0; i < mopPath.natom; ++i)
        atom->make_atom(mopPath.symbols[i], mopPath.atomX[i], mopPath.atomY[i], mopPath.atomZ[i]);
    // The path's point count becomes the hub's structure count, so has_frames, the progress range
    // and the play loops treat points like structures in a file.
    finfo->set_numstr(mopPath.npoints());
    if (mopIrc)
        reverseIRC->setEnabled(true);
    update_dialog();
}

// Works like read_mopac, with one of two parsers chosen by type: the IRC output reader for
// GAUSS_IRC, the checkpoint reader for anything else. Nothing shared changes until the parser has
// succeeded.
void dlgMovie::read_gauss(const QString& path, const QString& name, int type)
{
    GaussianPath p;
    QString why;
    const bool ok = type == ftype::GAUSS_IRC ? read_gauss_irc(path.toStdString(), p, &why)
                                             : read_fchk_irc(path.toStdString(), p, &why);
    if (!ok) {
        prompt::information(tr("Read IRC"), why);
        return;
    }
    finfo->set_read_file(name, path, type);
    finfo->set_recent_file(name, path, type);
    gausPath = std::move(p);
    mopIrc = false;
    // The two path flags are kept exclusive. path_frames, path_frame and update_dialog look at
    // do_irc first and take the MOPAC path otherwise.
    do_irc = true;
    do_mop_irc = false;
    atom->init();
    atom->increment_molecule();
    for (size_t i = 0; i < gausPath.atnum.size(); ++i)
        atom->make_atom(get_element_name(gausPath.atnum[i]), gausPath.x[i], gausPath.y[i],
                        gausPath.z[i]);
    atom->mopaco(0, atom->get_natom());
    atom->generate_bonds();
    atom->initialTransform();
    finfo->set_numstr(gausPath.npoints);
    reverseIRC->setEnabled(true);
    update_dialog();
}

// Meaningful only while a path is loaded: with do_irc down it reports the MOPAC path, even one
// left over from an earlier file.
int dlgMovie::path_frames() const { return do_irc ? gausPath.npoints : mopPath.npoints(); }

void dlgMovie::path_frame(int n)
{
    if (do_irc)
        do_gauss_irc(n);
    else
        do_mopac_irc(n);
}

// Maps a playback number to a stored point. With 20 points and the reverse box ticked, frame 1
// gives 20 - 1 + 1 = 20 and frame 20 gives 1. A MOPAC path that is not an IRC runs forwards
// whatever the box says. The box is read for each frame, so ticking it during playback takes
// effect at the next one.
int dlgMovie::path_point(int n) const
{
    const int last = path_frames();
    // The lower bound is applied last, so an empty path still yields 1 here; the frame writers do
    // their own range check.
    n = std::max(1, std::min(n, last));
    return (do_irc || mopIrc) && reverseIRC->isChecked() ? last - n + 1 : n;
}

void dlgMovie::do_gauss_irc(int n)
{
    const int m = atom->get_natom();
    // The atom counts must match exactly. If the store has been edited since the path was read,
    // the frame is skipped and the store stays as it is.
    if (n < 1 || n > gausPath.npoints || m != gausPath.natom)
        return;
    std::vector<double> x, y, z;
    if (!gauss_frame(gausPath, n, m, x, y, z))
        return;
    for (int i = 0; i < m; ++i) {
        atom->set_x(i, x[i]);
        atom->set_y(i, y[i]);
        atom->set_z(i, z[i]);
        // Clears all 15 neighbour and bond-order slots of the atom, so that bonds from the
        // previous frame do not survive into the perception that follows the loop.
        for (int s = 0; s < 15; ++s) {
            atom->set_iat(i, s, -1);
            atom->set_bo(i, s, -1);
        }
    }
    atom->mopaco(0, m);
}

void dlgMovie::do_mopac_irc(int n)
{
    // The smaller count bounds the loop, so neither the store nor the path arrays are read past
    // their end when the two differ.
    const int m = std::min(atom->get_natom(), mopPath.natom);
    if (n < 1 || n > mopPath.npoints() || m <= 0)
        return;
    // Coordinates lie frame after frame in one flat array and n counts from 1. With 12 atoms,
    // frame 3 starts at 2 * 12 = 24. The cast comes before the multiplication so that a long path
    // does not overflow int.
    const size_t base = static_cast<size_t>(n - 1) * mopPath.natom;
    for (int i = 0; i < m; ++i) {
        atom->set_x(i, mopPath.x[base + i]);
        atom->set_y(i, mopPath.y[base + i]);
        atom->set_z(i, mopPath.z[base + i]);
    }
    atom->mopaco(0, m);
}

// Constructing the painter on the printer begins the print job, and its destruction on return ends
// it, so the caller must have the printer fully configured beforehand.
void dlgMovie::print_plot(QPrinter& printer)
{
    QPainter painter(&printer);
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    plot->paint_on(&painter);
}

void dlgMovie::printIRC()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    print_plot(printer);
}

// Refreshes the count, bar and label from the hub, then shows the first frame. It expects the path
// flags and the structure count to be set already.
void dlgMovie::update_dialog()
{
    if (!finfo)
        return;
    iend_str = finfo->get_numstr();
    progressBar->setRange(istart_str, std::max(istart_str, iend_str));
    fileTxt->setText(tr("Structure %1/%2").arg(icur_str).arg(iend_str));
    if (on_path()) {
        if (do_irc)
            plot->set_data(gausPath.npoints, gausPath.energy, gausPath.rxcoord);
        else
            plot->set_data(mopPath.npoints(), mopPath.energy, mopPath.rxcoord);
        plot->show();
        printButton->show();
        // Goes through path_point so that a reversed path opens on its last point, with the plot
        // marker at the same place.
        const int k = path_point(1);
        path_frame(k);
        plot->update_point(k);
        if (glwidget)
            glwidget->update();
        // Returns before the file is read below: a path's atoms were already built by its reader,
        // and atom->init() would wipe them.
        return;
    }
    atom->init();
    finfo->readfile(1);
    if (glwidget)
        glwidget->update();
}

// Also serves as the null check for finfo, which show_frame uses without testing. Play, step and
// loop therefore call it first.
bool dlgMovie::has_frames() const { return finfo && finfo->get_numstr() > 0; }

// Puts one frame in the store from one of three sources: a loaded path, the open dump stream, or
// the file by structure number. A loaded path takes precedence over the streamed flag.
bool dlgMovie::show_frame(int n, bool streamed)
{
    if (on_path()) {
        const int k = path_point(n);
        path_frame(k);
        plot->update_point(k);
    } else if (streamed) {
        QString why;
        // Mode 0 takes the next frame of the open stream and n is not passed, so callers must
        // count in step with the stream for the label to be right.
        if (!finfo->read_lammp_movie(finfo->get_full_read_name().toStdString(), 0, &why))
            return false;
    } else {
        // Remembering the number lets Step carry on from the frame where playing an ordinary file
        // stopped.
        icur_str = n;
        finfo->clear_atom_data();
        finfo->readfile(n);
    }
    atom->initialTransform();
    fileTxt->setText(tr("Structure %1/%2").arg(n).arg(iend_str));
    if (glwidget)
        glwidget->update();
    if (frameHook)
        frameHook(n);
    return true;
}

void dlgMovie::play_movie()
{
    if (!has_frames())
        return;
    const bool dump = !on_path() && finfo->get_input_file_type() == kLammpsDump;
    const std::string path = finfo->get_full_read_name().toStdString();
    istop = 0;
    iend_str = finfo->get_numstr();
    // Mode -1 opens the dump for streaming, and mode 1 after the loop ends it. Each exit from the
    // loop is a break, so the closing call is reached after Stop or a failed read too.
    if (dump && !finfo->read_lammp_movie(path, -1))
        return;
    for (int n = istart_str; n <= iend_str; ++n) {
        if (!show_frame(n, dump))
            break;
        progressBar->setValue(n);
        // Lets the view repaint and a click on Stop be delivered; without it the loop would hold
        // the interface until the last frame. The flag is tested right after, so Stop acts before
        // another frame is loaded.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (istop)
            break;
    }
    if (dump)
        finfo->read_lammp_movie(path, 1);
}

void dlgMovie::step_movie()
{
    if (!has_frames())
        return;
    istop = 0;
    // Advances first and then wraps: at 5 of 5 the counter becomes 6, exceeds the end and returns
    // to 1.
    if (++icur_str > iend_str)
        icur_str = istart_str;
    // Passes false even for a dump: a single step has no open stream, so the frame is fetched by
    // its number.
    show_frame(icur_str, false);
    progressBar->setValue(icur_str);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void dlgMovie::loop_movie()
{
    if (!has_frames())
        return;
    const bool dump = !on_path() && finfo->get_input_file_type() == kLammpsDump;
    const std::string path = finfo->get_full_read_name().toStdString();
    if (dump && !finfo->read_lammp_movie(path, -1))
        return;
    istop = 0;
    icur_str = iend_str < 1 ? istart_str : 1;
    int n = icur_str;
    while (!istop) {
        if (!show_frame(n, dump))
            break;
        progressBar->setValue(n);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (++n > iend_str) {
            n = istart_str;
            // A stream only moves forwards, so starting over means closing the dump and opening it
            // again. If that fails, the loop ends.
            if (dump) {
                finfo->read_lammp_movie(path, 1);
                if (!finfo->read_lammp_movie(path, -1))
                    break;
            }
        }
    }
    if (dump)
        finfo->read_lammp_movie(path, 1);
}

// Asks for the export's file name and refuses too many structures, a request to append, a wrong
// extension or a name without a slash. The extension test is case-sensitive, so "run.AVI" is
// refused when ".avi" is wanted.
QString dlgMovie::choose_movie(const QString& title, const QString& filter, const QString& ext)
{
    if (!finfo)
        return QString();
    if (iend_str > kMaxFrames) {
        prompt::warning(tr("Zintary Movie Maker"),
                        tr("More than 10,000 structures. Can not handle. Please contact Brisko "
                           "Software"));
        return QString();
    }
    const bool oldAppend = finfo->get_append();
    int type = -1;
    const QString name = finfo->get_writefileName(title, {filter}, &type);
    const bool appendAsked = finfo->get_append();
    // The dialog reports its append choice through the hub's shared flag. The answer is copied and
    // the old value restored before any return, so neither cancelling nor a refusal changes how
    // later files are written.
    finfo->set_append(oldAppend);
    if (name.isEmpty())
        return QString();
    if (appendAsked) {
        prompt::warning(QStringLiteral("Zintary"),
                        tr("A movie cannot be appended to. Choose Overwrite to replace %1.").arg(name));
        return QString();
    }
    if (!name.endsWith(ext)) {
        prompt::warning(QStringLiteral("Zintary"), tr("Must specify a valid %1 filename").arg(ext));
        return QString();
    }
    if (!name.contains(QLatin1Char('/'))) {
        prompt::warning(QStringLiteral("Zintary"), tr("Invalid filename. Must have full path"));
        return QString();
    }
    return name;
}

// Shared by both exports: shows each frame, lets capture write its files, then encodes them.
// capture adds the names it wrote, relative to folder, and this list drives the clean-up. When
// capture or the encoder fails, the frames stay on disk.
void dlgMovie::record(const QString& movieFile, const QString& folder,
                      const std::function<bool(int, QStringList&)>& capture)
{
    const bool dump = !on_path() && finfo->get_input_file_type() == kLammpsDump;
    const std::string path = finfo->get_full_read_name().toStdString();
    istop = 0;
    iend_str = finfo->get_numstr();
    QStringList written;
    if (dump && !finfo->read_lammp_movie(path, -1)) {
        prompt::warning(QStringLiteral("Zintary"),
                        tr("The dump file %1 cannot be opened; no movie was made.")
                            .arg(finfo->get_full_read_name()));
        return;
    }
    // Separates a capture failure, which has already shown its message, from Stop or the end of a
    // dump. After the latter two, the frames made so far are still encoded.
    bool failed = false;
    for (int n = istart_str; n <= iend_str; ++n) {
        if (!show_frame(n, dump))
            break;
        if (!capture(n, written)) {
            failed = true;
            break;
        }
        progressBar->setValue(n);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (istop)
            break;
    }
    if (dump)
        finfo->read_lammp_movie(path, 1);
    if (failed)
        return;
    if (written.isEmpty()) {
        prompt::warning(QStringLiteral("Zintary"), tr("No frames were made; no movie was written."));
        return;
    }
    // The captures name their pictures with movie::frame_name, so the pattern given here and that
    // function have to agree.
    const movie::Result r = movie::encode(movie::find_encoder(finfo->get_zintaryDir()), folder,
                                          QStringLiteral("test%5d.png"), movieFile);
    if (!r.ok) {
        prompt::warning(QStringLiteral("Zintary"), r.message);
        return;
    }
    if (keepFiles)
        return;
    // Only the files this export wrote go, and the folder when that leaves it
    // empty.
    QDir dir(folder);
    for (const QString& f : written)
        dir.remove(f);
    // QDir::rmdir refuses a folder that is not empty, so no separate check is needed for files
    // that were there before.
    QDir(QFileInfo(folder).absolutePath()).rmdir(QFileInfo(folder).fileName());
}

void dlgMovie::make_movie()
{
    const QString name =
        choose_movie(tr("Save Movie File"), tr("Save Movie File (*.avi)"), QStringLiteral(".avi"));
    if (name.isEmpty())
        return;
    QString why;
    const QString folder = movie::frame_folder(name, {}, &why);
    if (folder.isEmpty()) {
        prompt::warning(QStringLiteral("Zintary"), why);
        return;
    }
    record(name, folder, [this, folder](int n, QStringList& written) {
        const QString file = movie::frame_name(n) + QStringLiteral(".png");
        // Without a view the image is null and takes the same failure route as a picture that
        // cannot be saved.
        const QImage img = glwidget ? glwidget->render_image() : QImage();
        if (img.isNull() || !img.save(QDir(folder).filePath(file), "PNG")) {
            prompt::warning(QStringLiteral("Zintary"),
                            tr("The movie frame %1 could not be made; the frames made are kept "
                               "in %2.")
                                .arg(file, folder));
            return false;
        }
        written << file;
        return true;
    });
}

void dlgMovie::make_povray()
{
    if (!sceneOptions || !sceneWriter)
        return;
    const QString name = choose_movie(tr("Write POV_Ray Movie Files"), tr("Movie File (*.pov)"),
                                      QStringLiteral(".pov"));
    if (name.isEmpty())
        return;
    // choose_movie guarantees the four-character ending, so "/tmp/run.pov" becomes "/tmp/run.avi".
    // The .pov name is used to choose the frame folder; the encoder writes the .avi.
    const QString movieFile = name.left(name.size() - 4) + QStringLiteral(".avi");
    if (!sceneOptions())
        return;
    QString why;
    const QString folder = movie::frame_folder(name, {}, &why);
    if (folder.isEmpty()) {
        prompt::warning(QStringLiteral("Zintary"), why);
        return;
    }
    const QString program = QStandardPaths::findExecutable(renderer);
    if (program.isEmpty()) {
        prompt::warning(QStringLiteral("Zintary"),
                        tr("The renderer %1 was not found on the search path; no movie was made.")
                            .arg(renderer));
        return;
    }
    record(movieFile, folder, [this, folder, program](int n, QStringList& written) {
        const QString stem = movie::frame_name(n);
        const QString scene = QDir(folder).filePath(stem + QStringLiteral(".pov"));
        const QString image = QDir(folder).filePath(stem + QStringLiteral(".png"));
        if (!sceneWriter(scene)) {
            prompt::warning(QStringLiteral("Zintary"),
                            tr("The scene %1 could not be written; the frames made are kept in %2.")
                                .arg(scene, folder));
            return false;
        }
        written << stem + QStringLiteral(".pov");
        // Stop ends the run after this frame's scene, before its render.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Returning true keeps this from counting as a failure. record then sees the same flag and
        // leaves its loop, and goes on to encode.
        if (istop)
            return true;
        QProcess p;
        // Error output is merged into standard output so that the message below can quote the
        // renderer's last lines. The null input gives it end of file at once if it tries to read.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardInputFile(QProcess::nullDevice());
        QEventLoop loop;
        // Connected before the start so that the end of the process is not missed. The local event
        // loop keeps the interface responsive during a render.
        connect(&p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop,
                &QEventLoop::quit);
        // POV-Ray splits its options at blanks again and by default writes
        // only below its working folder: it runs in the frame folder on the
        // frame's own names, which hold no blank.
        p.setWorkingDirectory(folder);
        p.start(program, {QStringLiteral("+H600"), QStringLiteral("+W800"), QStringLiteral("-d"),
                          QStringLiteral("+o") + stem + QStringLiteral(".png"),
                          stem + QStringLiteral(".pov")});
        if (p.waitForStarted(30000))
            loop.exec();
        // The process can still be running if it was slow to start or the event loop was ended by
        // something else. Waiting here keeps p from being destroyed, and the render killed,
        // halfway.
        if (p.state() != QProcess::NotRunning)
            p.waitForFinished(-1);
        const QString output = QString::fromLocal8Bit(p.readAll());
        // An exit code of 0 is not enough: the process must have started and ended normally, and
        // the picture must exist, since the encoder needs it.
        if (p.error() == QProcess::FailedToStart || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0 || !QFileInfo(image).isFile()) {
            prompt::warning(QStringLiteral("Zintary"),
                            tr("The renderer %1 failed on %2; the frames made are kept in %3.\n%4")
                                .arg(program, scene, folder, movie::last_lines(output)));
            return false;
        }
        written << stem + QStringLiteral(".png");
        return true;
    });
}
