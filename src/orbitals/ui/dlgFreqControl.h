#pragma once
// The vibration panel: the IR plot, the list of frequencies, and one normal
// mode swinging in the view. The animation moves the atoms of the store
// around the geometry saved when it starts and gives that geometry back when
// it stops; it records a movie of one take or writes frames for molecular
// viewers.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class Atom;
class Finfo;
class FreqData;
class GLWidget;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTimer;
class plotIr;

class dlgFreqControl : public QWidget {
    Q_OBJECT

public:
    dlgFreqControl(QWidget* parent, Atom* a, FreqData* vib, GLWidget* view);

    void set_file_info(Finfo* f) { finfo = f; }

    // Read by the tests.
    plotIr* get_plot() const { return plot; }
    QComboBox* get_list() const { return selFreq; }
    QLabel* get_label() const { return curFreq; }
    QPushButton* start_button() const { return startA; }
    QPushButton* stop_button() const { return stopA; }
    QPushButton* movie_button() const { return movieButton; }
    QPushButton* vmd_button() const { return vmdButton; }
    QDoubleSpinBox* amplitude_box() const { return curAmp; }
    QTimer* timer() const { return vibTimer; }
    bool animating() const;
    bool recording() const { return make_Movie; }
    double get_phase() const { return osc; }
    QString get_frame_folder() const { return snapShots; }
    QString get_movie_file() const { return movieFile; }
    // Called with every frame image file the recording writes.
    void set_frame_hook(std::function<void(const QString&)> hook) { frameHook = std::move(hook); }

    // Empty when the stored modes can be moved on the structure on screen,
    // else why not.
    QString check_modes() const;

public slots:
    void start_animation();
    void stop_animation();
    void make_movie();
    void vmd_output();
    void set_frequency() {}
    void initialize();
    void update_freq();
    void redraw();
    void changeAmp(double a) { amp = a; }
    // Leaving the page: the animation stops and the structure gets its rest
    // geometry back.
    void stop_timer();
    void selFreqChanged(int index);

private:
    // The selected mode into vib_x, vib_y, vib_z; false (nothing loaded) when
    // there is none or it does not fit the structure.
    bool load_mode();
    void begin_timer();
    void end_timer();
    void save_rest();
    void restore_rest();
    void displace();
    void store_frame();
    void finish_movie();
    void abort_movie(const QString& why);

    Atom* atom;
    FreqData* curVib;
    GLWidget* glwidget;
    Finfo* finfo = nullptr;
    plotIr* plot;
    QPushButton *startA, *stopA, *movieButton, *vmdButton;
    QLabel* curFreq;
    QDoubleSpinBox* curAmp;
    QTimer* vibTimer;
    QComboBox* selFreq;
    QString snapShots;
    QString movieFile;
    bool make_Movie = false;
    int movie_count = 0;
    double osc = 0.0;
    double amp = 0.1;
    std::vector<double> old_x, old_y, old_z;
    std::vector<double> vib_x, vib_y, vib_z;
    // The atoms the modes move: from first to the end of the store.
    int first = 0;
    // The frames this take wrote (file names), so that only these count as
    // the take's own in its folder.
    QStringList frames;
    std::function<void(const QString&)> frameHook;
    bool editLocked = false;
    bool editWas = true;
};
