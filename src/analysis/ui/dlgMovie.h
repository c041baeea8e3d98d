#pragma once
// The movie panel: plays the structures of a multi-structure file (or the
// frames of a LAMMPS dump) one after another in the view, steps, loops and
// stops, and records them as an AVI movie from the view's pictures. The
// frames are written into the structure store; the panel keeps no copy.

#include "analysis/gaussianPath.h"
#include "analysis/reactionPath.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class Atom;
class Finfo;
class GLWidget;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QPrinter;
class PlotArea;

class dlgMovie : public QWidget {
    Q_OBJECT

public:
    dlgMovie(QWidget* parent, Atom* a, GLWidget* view);

    void set_file_info(Finfo* f) { finfo = f; }
    // 0 ordinary file, 1 reaction path (IRC), 2 dynamic reaction path (DRC),
    // by the first line holding "KEYWORDS".
    static int check_mopac_file(const std::string& filename);

    // The POV-Ray movie needs the view's scene writer: `options` asks for the
    // scene settings (false: the user declined), `writer` writes the scene of
    // the store to a file (false on failure). Until both are given, "Create
    // POV_Ray Movie" stays disabled.
    void set_scene_writer(std::function<bool()> options,
                          std::function<bool(const QString& scenePath)> writer);

    // Read by the tests.
    int get_current() const { return icur_str; }
    int get_last() const { return iend_str; }
    QLabel* label() const { return fileTxt; }
    QProgressBar* progress() const { return progressBar; }
    QPushButton* play_button() const { return playMovieButton; }
    QPushButton* stop_button() const { return stopMovieButton; }
    QPushButton* loop_button() const { return loopMovieButton; }
    QPushButton* step_button() const { return stepMovieButton; }
    QPushButton* avi_button() const { return makeMovieButton; }
    QPushButton* pov_button() const { return makePictButton; }
    QCheckBox* keep_box() const { return keepFilesButton; }
    QCheckBox* reverse_box() const { return reverseIRC; }
    QCheckBox* orient_box() const { return orientStr; }
    bool keeps_files() const { return keepFiles; }
    // Called after every frame shown, with its number.
    void set_frame_hook(std::function<void(int)> hook) { frameHook = std::move(hook); }
    PlotArea* get_plot() const { return plot; }
    QPushButton* print_button() const { return printButton; }
    bool playing_path() const { return do_irc || do_mop_irc; }
    const MopacPath& mopac_path() const { return mopPath; }
    const GaussianPath& gauss_path() const { return gausPath; }
    // Frame n of the Gaussian path into the store, its bonds perceived again.
    void do_gauss_irc(int n);
    // Frame n of the MOPAC path into the store, its bonds perceived again.
    void do_mopac_irc(int n);
    // Paints the energy profile on a printer that is set up.
    void print_plot(QPrinter& printer);
    // The POV-Ray renderer's name (a test may point it elsewhere).
    void set_renderer(const QString& program) { renderer = program; }

public slots:
    void init();
    void read_file();
    void update_dialog();
    void play_movie();
    void stop_movie() { istop = 1; }
    void step_movie();
    void loop_movie();
    void keepMovieFiles() { keepFiles = !keepFiles; }
    void make_movie();
    void make_povray();
    void printIRC();

private:
    // Whether the file hub holds frames to play (none once the work is discarded).
    bool has_frames() const;
    // Frame n into the store; false when a streamed dump has no further frame.
    bool show_frame(int n, bool streamed);
    // The movie file chosen for an export, checked; empty when refused.
    QString choose_movie(const QString& title, const QString& filter, const QString& ext);
    // Plays frames 1..last into `folder`; `capture` makes frame n's files
    // (false ends the run with a message). Encodes what was made, and removes
    // the frames unless they are to be kept.
    void record(const QString& movieFile, const QString& folder,
                const std::function<bool(int, QStringList&)>& capture);

    Finfo* finfo = nullptr;
    Atom* atom;
    GLWidget* glwidget;
    int istart_str = 1;
    int icur_str = 1;
    int iend_str = 1;
    int istop = 0;
    bool do_irc = false;
    bool do_mop_irc = false;
    bool keepFiles = false;
    QLabel* fileTxt;
    QProgressBar* progressBar;
    QPushButton *playMovieButton, *stopMovieButton, *loopMovieButton, *stepMovieButton,
        *makeMovieButton, *makePictButton, *readFileButton;
    QCheckBox *keepFilesButton, *reverseIRC, *orientStr;
    PlotArea* plot;
    QPushButton* printButton;
    MopacPath mopPath;
    bool mopIrc = false;  // the path is an IRC (it may be played backwards)
    // Reads a MOPAC path file; the store and the panel change only on success.
    void read_mopac(const QString& path, const QString& name, int type);
    // Reads a Gaussian IRC output (type 16) or the IRC arrays of a formatted
    // checkpoint file (type 17); the store and the panel change only on success.
    void read_gauss(const QString& path, const QString& name, int type);
    GaussianPath gausPath;
    // The frames of the path read, and whether it is played through a path.
    int path_frames() const;
    bool on_path() const { return do_irc || do_mop_irc; }
    // Frame n of the path read into the store.
    void path_frame(int n);
    // The path point a frame number shows ("Reverse IRC" runs it backwards).
    int path_point(int n) const;
    std::function<bool()> sceneOptions;
    std::function<bool(const QString&)> sceneWriter;
    std::function<void(int)> frameHook;
    QString renderer = QStringLiteral("povray");
};
