#pragma once
// The one main window. Its constructor makes every long-lived object of the
// program in a fixed order and wires them together; every command of the menus
// and the drawing tool bar is one of its slots. Closing it asks through the
// exit dialog and then tears everything down in a fixed order.

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Atom;
class QImage;
class QPrinter;
class Compute;
class Dock;
class Dynam;
class dlgDock;
class dlgDynam;
class Ctkf;
class dlgCtkfAbort;
class dlgCtkfSetup;
class dlgGridSearch;
class dlgCompare;
class dlgNucleosides;
class dlgPolymer;
class UnitCell;
class VdwSurface;
class gControl;
class dlgGaussControl;
class DispLst;
class dlgOrbControl;
class dlgFreqControl;
class dlgSurface;
class dlgMovie;
class Finfo;
class Fixed;
class ForceField;
class FreqData;
class GLWidget;
class OrbData;
class Parameters;
class QAction;
class QActionGroup;
class QCloseEvent;
class QDockWidget;
class QMenu;
class QSettings;
class QStackedLayout;
class QToolBar;
class dlgProperties;
class dlgSuperCell;
class dlgAtomTypes;
class dlgPovRay;
class dlgMetalTypes;
class dlgRingTypes;
class dlgAminoTypes;
class dlgSugarTypes;
class dlgOrgMet;
class extPaths;
class minimWindow;
class dlgFixAtoms;
class dlgFixDist;
class dlgFixAngle;
class dlgFixTor;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // False when the log file could not be made: the program ends at once
    // with a failure status.
    bool started() const { return startupOk; }

    // ---- read by the tests and the other parts of the shell
    Atom* get_atom() const { return atom.get(); }
    GLWidget* get_glwidget() const { return glWidget; }
    // The view's picture on a printer's page; false (after a message) when
    // the printer cannot be started.
    bool print_picture(QPrinter& printer);
    static QStringList graphics_filters();
    // The painter viewport of the last printed page, in device pixels.
    QRect last_print_viewport() const { return lastPrintViewport; }
    Compute* get_compute() const { return compute.get(); }
    ForceField* get_ffield() const { return ffield.get(); }
    Fixed* get_fixed() const { return fixed.get(); }
    Finfo* get_finfo() const { return finfo.get(); }
    minimWindow* get_output_window() const { return outputWindow; }
    dlgProperties* get_properties() const { return dlg_Properties; }
    dlgSuperCell* get_crystal_panel() const { return dlg_Crystal; }
    dlgMetalTypes* get_metal_dialog() const { return dlgMetals; }
    UnitCell* get_unitcell() const { return unitCell.get(); }
    dlgOrbControl* get_orbital_panel() const { return dlg_Orbital; }
    dlgFreqControl* get_vibration_panel() const { return dlg_Freq; }
    dlgSurface* get_surface_panel() const { return dlg_Surface; }
    dlgMovie* get_movie_panel() const { return dlg_Movie; }
    FreqData* get_freqdata() const { return curVib.get(); }
    OrbData* get_orbdata() const { return curOrb.get(); }
    DispLst* get_displst() const { return dispLst.get(); }
    QStackedLayout* get_tool_layout() const { return toolLayout; }
    QDockWidget* get_tool_dock() const { return toolDock; }
    int get_current_tool() const { return current_tool; }
    bool job_running() const { return jobRunning; }
    // The action of a menu entry or tool-bar button by its text ("&Open...",
    // "Minimize", "Draw"); null when there is none.
    QAction* find_action(const QString& text) const;
    std::array<QAction*, 5> get_recent_actions() const { return recentFileActions; }
    int get_default_text_size() const { return defaultTextSize; }
    Parameters* get_params() const { return params.get(); }
    extPaths* get_ext_paths() const { return extPath.get(); }

    // ---- the paste buffer of Copy and Paste (not the desktop clipboard)
    struct PasteBond {
        int ia, ib, ibo;  // the copied atom, its partner (indices at copy time), the order
    };
    struct PasteAtom {
        int old_number = -1;  // index at copy time
        int new_number = -1;  // index made by the latest Paste; -1 after Copy
        std::string symbol;
        double x = 0.0, y = 0.0, z = 0.0;
        int type = 0;
        int tkf_type = 0, mm3_type = 0, mmff_type = 0, opls_type = 0, oplsua_type = 0;
        std::vector<PasteBond> ibond;
    };
    const std::vector<PasteAtom>& get_paste_atoms() const { return paste_atoms; }
    dlgFixAtoms* get_fixatoms_dialog() const { return dlg_fixatoms; }
    dlgFixDist* get_fixdist_dialog() const { return dlg_fixdistance; }
    dlgFixAngle* get_fixangle_dialog() const { return dlg_fixangles; }
    dlgFixTor* get_fixtor_dialog() const { return dlg_fixtorsion; }
    dlgNucleosides* get_nucleosides_panel() const { return dlgNuc; }
    dlgPolymer* get_polymer_panel() const { return dlg_Polymer; }
    // The Gaussian batch job and its panel (tool page 16).
    gControl* get_gauss_control() const { return gaussControl.get(); }
    dlgGaussControl* get_gauss_panel() const { return dlg_gaussControl; }

    // ---- the Gaussian batch job (mainwindow_gaussbatch.cpp)
    // Keeps the conformers of the batch job whose flag is set.
    void update_gaussControl(std::deque<bool> flags);

signals:
    // The user confirmed the exit and everything is torn down; the program
    // ends with it even while parentless windows (the help browser) are open.
    void windowClosed();

public slots:
    void set_active_tool(int index);

    // file commands
    void newFile();
    void open();
    void openRecentFile();
    void updateRecentFileActions();
    void read_backup();
    void write_backup();
    void save();
    void get_save_filename(bool WriteFile);

    // view commands
    void drawStick();
    void drawTubes();
    void drawBallStick();
    void drawCPK();
    void drawHBonds();
    void ss_Stereo();
    void rg_Stereo();
    void drawDipVect();
    void viewLabels();
    void drawBbone();
    void drawRibbon();

    // graphics output
    void save_graphics();
    void print();
    void showProperty();
    void updateGlWidget();
    // The panels that show the structure follow every change of it.
    void refreshPanels();

    // crystals: the crystal panel (tool page 15) refreshed and shown
    void dlg_crystals();

    // builder palettes (mainwindow_palettes.cpp): tool pages 2, 1, 3, 4, 6
    // and the metal dialog
    void dlg_atoms();
    void dlg_rings();
    void dlg_aminoacids();
    void dlg_sugars();
    void dlg_orgmet();
    void dlg_metals();

    // tool-bar commands
    void draw_draw();
    void draw_build();
    void draw_selectA();
    void draw_selectB();
    void draw_addb();
    void draw_hadd();
    void draw_delete();
    void draw_move();
    void draw_query();
    void draw_update();
    void draw_restore();
    void updateToolbar();

    // force-field commands
    void set_TKF_Force();
    void set_MM3_Force();
    void set_MMFF_Force();
    void set_OPLSAA_Force();
    void set_OPLSUA_Force();
    void updateFFMenu();

    // display commands
    void analyze_area();
    void analyze_multistr();
    void analyze_ptgrp();
    // Display -> Orbitals and Display -> Plot Cube Data (toggles).
    void analyze_orbitals();
    void analyze_plotCUBE();
    // Display -> IR Spectra and View -> Vdw Surfaces (mainwindow_vibrations.cpp).
    void analyze_spectra();
    void drawVdwSurface();
    // Display -> Movie (mainwindow_movie.cpp).
    void analyze_movie();
    // A normal-mode animation gives the structure its rest geometry back
    // before any command that saves, changes or replaces it.
    void stopVibration();

    // conformational search, grid search and structure comparison
    void do_ctkf();
    void do_gridsearch();
    void analyze_compare();

    // compute commands
    void minimize_driver();
    void singlepoint();
    void printEnergies();
    void normalvibmode();
    // dynamics and docking (mainwindow_dynamics.cpp)
    void do_dynam();
    void do_dock();
    // quantum-chemistry jobs (mainwindow_qm.cpp)
    void runMopac();
    void runGaussian();
    void batchSubmit();
    void batchProcess();  // mainwindow_gaussbatch.cpp
    // Display -> Plot IR/VCD/NMR/UV Spectrum (mainwindow_qm.cpp)
    void analyze_plotIR();
    void analyze_plotVCD();
    void analyze_plotNMR();
    void analyze_plotUV();
    // The Gaussian batch job (mainwindow_gausscontrol.cpp): the panel of
    // tool page 16 refilled from the batch-job store and shown; Display ->
    // Display Gaussian Data from Batch Process does just that.
    void update_gaussControl();
    void analyze_gauss_data();

    // edit commands (mainwindow_edit.cpp)
    void erase();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void epimer();
    void orientxy();

    // mark commands (mainwindow_mark.cpp)
    void dlg_fixatom();
    void dlg_fixdist();
    void dlg_fixangle();
    void dlg_fixtor();
    void dlg_mark_metal();
    void dlg_mark_pi();
    void dlg_mark_hbond();
    void dlg_mark_reset();

    // templates: a heterocycle from the file beside the program
    void dlg_heterocycles();
    // structure building: the nucleic-acid page, bond rotation, mirror image
    // (mainwindow_build.cpp) and the Molecule menu (dlgMoleculeMenu.cpp)
    void dlg_nuc();
    void dlg_polymers();
    void dlg_solvation();  // mainwindow_solvation.cpp
    void draw_rotb();
    void enantiomer();
    void selectMolecule();
    void clearselectMolecule();
    void connectMolecule();
    void findallMolecule();
    void deleteMolecule();
    void reduceMolecule();
    // batch runs and the GB/SA switch (mainwindow_batch.cpp)
    void do_batch();
    void setupSolvation();
    // dihedral drive and distance and angle scans (mainwindow_scans.cpp)
    void do_ddrive();
    void do_scanDist();
    void do_scanAngle();
    // Display -> Dihedral Plot: the drive or scan records of a saved file
    // plotted again, or written as text.
    void analyze_dihedmap();

    // options
    void changeAtomColors();
    void changeBackground();
    void changeExternalPaths();
    void useAddedPar();
    void viewAtomTypes();
    void editAtomType();

    // help
    void help();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Brings the Gaussian control panel up to date with the batch job and shows it.
    void show_gaussControl();
    QImage view_picture();
    QRect lastPrintViewport;
    bool residues_for_overlay(bool ribbon);
    // Save with the save dialog; false when nothing was written.
    bool saveStructureAs();
    void createActions();
    void createMenus();
    void createToolBars();
    void createTools();
    void createFileHub();
    // Ends the file hub, and with it the run's log and backup files.
    void releaseFileHub();
    void openLogFiles();
    // Asks whether to open the backup a crashed session left (kept by
    // openLogFiles), once, after start-up.
    void offerCrashedBackup();
    // Removes the temporary files that saves cut short left (once, at start).
    void removeInterruptedSaves();
    // Reads a native backup file into the store beside what is kept; false
    // when nothing was read.
    bool load_backup(const std::string& path);
    void readSettings();
    void writeSettings();

    // Shows the tool page that suits the file type just read, then repaints.
    void showPageForFileType(int type);
    // The question asked before a structure is read while one is on screen:
    // add the new one beside it, replace it (after the save question), or
    // read nothing. `recent` asks the recent-file variant.
    enum class Keep { Cancel, Add, Replace };
    Keep keepStructure(bool recent);
    // Empties the store (discardWork) and runs `read`; a read that fails
    // gives the structure, restraints, orbitals and modes back.
    bool readReplacing(const std::function<bool()>& read);
    // Asks before the structure on screen is thrown away (Cancel, Save
    // Structure, Discard); true when it may go.
    bool mayDiscard(const QString& title);
    // The save dialog and the writer of the chosen kind; true when written.
    bool writeStructureAs();
    // Empties the store and every panel and picture made from it: orbitals
    // and their surfaces, the vdW surface, vibrations, the movie, the
    // properties and the constraints.
    void discardWork();
    // The window title names the file on screen ("untitled" without one).
    void showFileName();
    // Leaves draw mode (rescaling to standard bond lengths when asked).
    void leaveDrawMode(bool average);
    void setDrawEmphasis(bool on);
    void setForceField(int id);
    // The run wrapper of the drive and scan dialogs, and the text export of
    // the dihedral plot.
    std::function<void(const std::function<void()>&)> scanRunner();
    void export_dihedral_text(int ntor);
    // Runs one calculation with the controls that must not act on it locked.
    template <typename Job>
    void runJob(Job job);
    void setBusy(bool busy);
    void runLocked(const std::function<void()>& job);
    void passResultsToProperties();
    // The MOPAC setup dialog for `path`, then the input written; false when
    // the dialog was cancelled or nothing was written.
    bool writeMopacInput(const QString& path);
    // The same with the Gaussian setup dialog.
    bool writeGaussianInput(const QString& path);
    bool writeNWChemInput(const QString& path);
    bool writeGamessInput(const QString& path);
    // A spectrum window of mode 1 IR, 2 VCD, 3 NMR, 4 UV when the data are held.
    void showSpectrum(int mode);
    // Before a menu or tool-bar command runs: stops the animation unless the
    // command only changes how the structure is shown.
    void commandStarting();
    // The vibration panel reloaded from the normal-mode store and page 11
    // shown.
    void showVibrations();
    // Runs a search with the other commands locked.
    void runSearch(const std::function<void()>& job);

    // ---- the long-lived objects, in the order of their creation
    // The scene options of the movie being rendered by POV-Ray, asked once per
    // movie and read by every frame.
    std::unique_ptr<dlgPovRay> moviePovDlg;
    std::unique_ptr<ForceField> ffield;
    std::unique_ptr<Parameters> params;
    std::unique_ptr<Atom> atom;
    std::unique_ptr<Fixed> fixed;
    std::unique_ptr<OrbData> curOrb;
    std::unique_ptr<DispLst> dispLst;
    std::unique_ptr<VdwSurface> vdwSurf;  // filled by the surface panel, drawn by the view
    std::unique_ptr<FreqData> curVib;
    GLWidget* glWidget = nullptr;          // central widget, owned by the window
    minimWindow* outputWindow = nullptr;   // tool page 7, owned by the dock
    std::unique_ptr<Compute> compute;
    std::unique_ptr<Ctkf> ctkf;
    std::unique_ptr<UnitCell> unitCell;
    std::unique_ptr<gControl> gaussControl;
    std::unique_ptr<Finfo> finfo;
    std::unique_ptr<extPaths> extPath;
    int current_tool = 2;

    // ---- panels (tool pages; the dock's widget owns them)
    dlgProperties* dlg_Properties = nullptr;
    dlgSuperCell* dlg_Crystal = nullptr;   // tool page 15
    dlgOrbControl* dlg_Orbital = nullptr;  // tool page 10
    dlgFreqControl* dlg_Freq = nullptr;    // tool page 11
    dlgSurface* dlg_Surface = nullptr;     // tool page 13
    dlgMovie* dlg_Movie = nullptr;         // tool page 14
    dlgCtkfAbort* ctkfAbort = nullptr;     // tool page 8
    dlgCompare* compareDlg = nullptr;      // tool page 9
    dlgNucleosides* dlgNuc = nullptr;      // tool page 5
    dlgPolymer* dlg_Polymer = nullptr;     // tool page 17
    dlgGaussControl* dlg_gaussControl = nullptr;  // tool page 16
    dlgRingTypes* dlgRings = nullptr;      // tool page 1
    dlgAtomTypes* dlgAtoms = nullptr;      // tool page 2
    dlgAminoTypes* dlgAmino = nullptr;     // tool page 3
    dlgSugarTypes* dlgSugars = nullptr;    // tool page 4
    dlgOrgMet* dlgOrgMetals = nullptr;     // tool page 6
    dlgMetalTypes* dlgMetals = nullptr;    // made on the first "Metals"
    // Makes the palettes of tool pages 1, 2, 3, 4 and 6.
    void createPalettes();
    QPointer<dlgCtkfSetup> ctkfSetup;      // the open search dialogs
    QPointer<dlgGridSearch> gridDlg;
    std::array<QWidget*, 18> pages{};

    // ---- menus, tool bar and dock
    QMenu *fileMenu = nullptr, *editMenu = nullptr, *viewMenu = nullptr, *computeMenu = nullptr,
          *analyzeMenu = nullptr, *templateMenu = nullptr, *moleculeMenu = nullptr,
          *markMenu = nullptr, *forceFieldMenu = nullptr, *optionsMenu = nullptr,
          *helpMenu = nullptr;
    QToolBar* drawToolBar = nullptr;
    QDockWidget* toolDock = nullptr;
    QWidget* toolWidget = nullptr;
    QStackedLayout* toolLayout = nullptr;

    // ---- actions
    QAction *newAct, *openAct, *saveAct, *readbakAct, *writebakAct, *saveGraphAct, *printAct,
        *exitAct;
    QAction *eraseAct, *cutAct, *copyAct, *pasteAct, *selectAllAct, *epimerAct, *enantiomerAct,
        *orientAct;
    QAction *labelsAct, *stickAct, *tubesAct, *ballStickAct, *cpkAct, *surfaceAct, *hbondAct,
        *bboneAct, *ribbonAct, *ss_stereoAct, *rg_stereoAct, *dipVectAct, *propertyAct;
    QAction *minimizeAct, *singlepointAct, *normalvibmodesAct, *ctkfAct, *gridSearchAct,
        *batchAct, *dynamAct, *dockAct, *scanDistAct, *scanAngleAct, *ddriveAct, *printEnergyAct,
        *gbsaAct, *runMopacAct, *runGaussianAct, *batchSubmitAct, *batchProcessAct, *testAct;
    QAction *areaAct, *ptgrpAct, *compareAct, *dihedAct, *movieAct, *dotmapAct, *multistrAct,
        *orbitalsAct, *spectraAct, *gaussdataAct, *plotIRAct, *plotVCDAct, *plotNMRAct,
        *plotUVAct, *plotCUBEAct;
    QAction *atomtypeAct, *metaltypeAct, *ringstypeAct, *aminotypeAct, *sugartypeAct,
        *nuctypeAct, *orgmetypeAct, *heterocyclesAct, *polymerAct, *crystalAct, *solvationAct;
    QAction *selectMolAct, *clearselectMolAct, *connectMolAct, *findMolAct, *deleteMolAct,
        *reduceMolAct;
    QAction *fixAtomsAct, *fixDistAct, *fixAngAct, *fixTorAct, *markMetalAct, *markPiAct,
        *markHbondAct, *markResetAct;
    QAction *setMMFF_Act, *setTKF_Act, *setMM3_Act, *setOPLSAA_Act, *setOPLSUA_Act;
    QAction *changeAtomColorAct, *changeBackColorAct, *changeExternalPathsAct, *useAddedParAct,
        *viewAtomTypesAct, *editAtomTypeAct;
    QAction* helpAct;
    QAction *drawAct, *buildAct, *selA_Act, *selB_Act, *addbAct, *haddAct, *deleteAct, *moveAct,
        *rotbAct, *queryAct, *updateAct, *restoreAct;
    QActionGroup* ffGroupAct = nullptr;
    std::array<QAction*, 5> recentFileActions{};
    int defaultTextSize = 9;

    // ---- the space-filling command's saved state, kept for the whole run
    bool cpkFirst = true;
    bool old_stick = false, old_tube = false, old_bs = false;
    double old_screen = 1.0;

    // ---- state of a running calculation
    bool jobRunning = false;
    bool closeAfterJob = false;
    std::vector<QAction*> lockedActions;

    bool startupOk = true;
    QString crashedBackup;  // the kept backup of a crashed session, until offered

    // ---- the paste buffer and the constraint dialogs, made on first use
    std::vector<PasteAtom> paste_atoms;
    dlgFixAtoms* dlg_fixatoms = nullptr;
    dlgFixDist* dlg_fixdistance = nullptr;
    dlgFixAngle* dlg_fixangles = nullptr;
    dlgFixTor* dlg_fixtorsion = nullptr;

    // ---- the newest dynamics and docking objects with their dialogs,
    // released when the dialog is cancelled or its run has ended
    QPointer<Dynam> dynam;
    QPointer<dlgDynam> dynamDialog;
    QPointer<Dock> dock;
    QPointer<dlgDock> dockDialog;
};
