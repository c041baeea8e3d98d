// Every action of the menus and the drawing tool bar, and the menu bar.
// Actions whose command belongs to a part of the program that is not built yet
// stand in their menus disabled.

#include "app/mainwindow.h"
#include "params/param.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

void MainWindow::createActions()
{
    // An action with its text and status tip; connected to `slot` when given,
    // otherwise disabled until its command exists.
    auto make = [this](const QString& text, const char* tip, void (MainWindow::*slot)()) {
        auto* a = new QAction(text, this);
        if (tip)
            a->setStatusTip(tr(tip));
        if (slot) {
            connect(a, &QAction::triggered, this, &MainWindow::commandStarting);
            connect(a, &QAction::triggered, this, slot);
        }
        else
            a->setEnabled(false);
        return a;
    };
    auto checkable = [](QAction* a, bool checked) {
        a->setCheckable(true);
        a->setChecked(checked);
        return a;
    };

    // File
    newAct = make(tr("&New"), "Create a new file", &MainWindow::newFile);
    newAct->setShortcut(QKeySequence::New);
    openAct = make(tr("&Open..."), "Open an existing file", &MainWindow::open);
    openAct->setShortcut(QKeySequence::Open);
    saveAct = make(tr("&Save"), "Save the document to disk", &MainWindow::save);
    saveAct->setShortcut(QKeySequence::Save);
    readbakAct = make(tr("&Read Backup File..."), "Read the Backup File", &MainWindow::read_backup);
    writebakAct = make(tr("Write Backup File..."), "Write a Backup File", &MainWindow::write_backup);
    saveGraphAct = make(tr("&Save Graphics File"), "Save the image to disk", &MainWindow::save_graphics);
    printAct = make(tr("&Print..."), "Print the document", &MainWindow::print);
    printAct->setShortcut(QKeySequence::Print);
    for (QAction*& a : recentFileActions) {
        a = new QAction(this);
        a->setVisible(false);
        connect(a, &QAction::triggered, this, &MainWindow::stopVibration);
        connect(a, &QAction::triggered, this, &MainWindow::openRecentFile);
    }
    exitAct = new QAction(tr("E&xit"), this);
    exitAct->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    exitAct->setStatusTip(tr("Exit the application"));
    connect(exitAct, &QAction::triggered, this, &QWidget::close);

    // Edit
    eraseAct = make(tr("Erase"), "Erase current structure", &MainWindow::erase);
    cutAct = make(tr("Cu&t"), "Cut the current selection's contents to the clipboard", &MainWindow::cut);
    cutAct->setShortcut(QKeySequence::Cut);
    copyAct = make(tr("&Copy"), "Copy the current selection's contents to the clipboard", &MainWindow::copy);
    copyAct->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    pasteAct = make(tr("&Paste"), "Paste the clipboard's contents into the current selection",
                    &MainWindow::paste);
    pasteAct->setShortcut(QKeySequence::Paste);
    selectAllAct = make(tr("Select All"), nullptr, &MainWindow::selectAll);
    epimerAct = make(tr("Epimer"), "Epimerize a center. Select Center and two atoms to interchange",
                     &MainWindow::epimer);
    enantiomerAct = make(tr("Enantiomer"), "Reflect through an axis", &MainWindow::enantiomer);
    orientAct = make(tr("Orient XY Plane"), nullptr, &MainWindow::orientxy);

    // View
    labelsAct = make(tr("Labels"), "Change the molecule labels", &MainWindow::viewLabels);
    stickAct = checkable(make(tr("Draw Stick"), "Stick figure", &MainWindow::drawStick), true);
    tubesAct = checkable(make(tr("Draw Tubes"), "Tube figure", &MainWindow::drawTubes), false);
    ballStickAct = checkable(make(tr("Draw BallStick"), "Ball and Stick figure",
                                  &MainWindow::drawBallStick),
                             false);
    cpkAct = checkable(make(tr("Draw CPK"), "CPK figure", &MainWindow::drawCPK), false);
    surfaceAct = checkable(make(tr("Vdw Surfaces"), nullptr, &MainWindow::drawVdwSurface), false);
    hbondAct = checkable(make(tr("Draw Hydrogen Bonds"), nullptr, &MainWindow::drawHBonds), false);
    bboneAct = checkable(make(tr("Draw Back Bone"), "Back Bone figure", &MainWindow::drawBbone), false);
    ribbonAct = checkable(make(tr("Draw Ribbon"), "Ribbon figure", &MainWindow::drawRibbon), false);
    ss_stereoAct = checkable(make(tr("Side by Side Stereo"), "Stick figure", &MainWindow::ss_Stereo),
                             false);
    rg_stereoAct = checkable(make(tr("Red Green Stereo"), "Red Green Stereo", &MainWindow::rg_Stereo),
                             false);
    dipVectAct = checkable(make(tr("Draw Dipole Vector"), "Draw Dipole", &MainWindow::drawDipVect),
                           false);
    propertyAct = make(tr("Properties"), "Show properties for current structure",
                       &MainWindow::showProperty);

    // Compute
    minimizeAct = make(tr("Minimize"), "Minimize the energy", &MainWindow::minimize_driver);
    singlepointAct = make(tr("Single Point"), "Compute the energy", &MainWindow::singlepoint);
    normalvibmodesAct = make(tr("Normal Vibrational Modes"), "Compute Normal Vibrational Modes",
                             &MainWindow::normalvibmode);
    ctkfAct = make(tr("Conformational Search"), nullptr, &MainWindow::do_ctkf);
    gridSearchAct = make(tr("Grid Search"), "Search on Rotatable Bonds", &MainWindow::do_gridsearch);
    batchAct = make(tr("Batch Optimization"), nullptr, &MainWindow::do_batch);
    dynamAct = make(tr("Dynamics"), nullptr, &MainWindow::do_dynam);
    dockAct = make(tr("Dock"), nullptr, &MainWindow::do_dock);
    scanDistAct = make(tr("Distance Scan"), nullptr, &MainWindow::do_scanDist);
    scanAngleAct = make(tr("Angle Scan"), nullptr, &MainWindow::do_scanAngle);
    ddriveAct = make(tr("Dihedral Driver"), nullptr, &MainWindow::do_ddrive);
    printEnergyAct = make(tr("Full Energy Printout"), nullptr, &MainWindow::printEnergies);
    gbsaAct = checkable(make(tr("Use GBSA Solvation Model"), nullptr, &MainWindow::setupSolvation),
                        false);
    runMopacAct = make(tr("Mopac 2012"), nullptr, &MainWindow::runMopac);
    runGaussianAct = make(tr("Gaussian"), nullptr, &MainWindow::runGaussian);
    batchSubmitAct = make(tr("Batch Submit to QM"),
                          "Convert Conformational Search output to Input for Quantum Chemistry "
                          "Program",
                          &MainWindow::batchSubmit);
    batchProcessAct = make(tr("Batch Process Gaussian Results"),
                           "Convert Gaussian output to Gaussian Control file",
                           &MainWindow::batchProcess);
    testAct = make(tr("Test Function "), nullptr, nullptr);

    // Display
    areaAct = make(tr("Surface Area and Volume"), "Compute Surface Area and Molecular Volume",
                   &MainWindow::analyze_area);
    ptgrpAct = make(tr("Assign Point Group"), "Compute Point Group and Moments of Inertia",
                    &MainWindow::analyze_ptgrp);
    compareAct = make(tr("Compare"), "Compare Multiple Structures", &MainWindow::analyze_compare);
    dihedAct = make(tr("Dihedral Plot"), "Show dihedral or contour plot",
                     &MainWindow::analyze_dihedmap);
    movieAct = make(tr("Movie"), "Make a movie from a file of structures", &MainWindow::analyze_movie);
    dotmapAct = make(tr("Dot Map"), "Make a dot map from a file of conformers", nullptr);
    multistrAct = make(tr("MultiStr File"), "View/Analyze/Extract Multiple Structure File",
                       &MainWindow::analyze_multistr);
    orbitalsAct = make(tr("Orbitals"), "Display Orbitals and Densities from QM calculation",
                       &MainWindow::analyze_orbitals);
    spectraAct = make(tr("IR Spectra"), "Display IR and NMR from QM calculation",
                      &MainWindow::analyze_spectra);
    gaussdataAct = make(tr("Display Gaussian Data from Batch Process"),
                        "Display IR,VCD and NMR from QM calculation", &MainWindow::analyze_gauss_data);
    plotIRAct = make(tr("Plot IR Spectrum"), nullptr, &MainWindow::analyze_plotIR);
    plotVCDAct = make(tr("Plot VCD Spectrum"), nullptr, &MainWindow::analyze_plotVCD);
    plotNMRAct = make(tr("Plot NMR Spectrum"), nullptr, &MainWindow::analyze_plotNMR);
    plotUVAct = make(tr("Plot UV Spectrum"), nullptr, &MainWindow::analyze_plotUV);
    plotCUBEAct = make(tr("Plot Cube Data"), nullptr, &MainWindow::analyze_plotCUBE);

    // Templates
    atomtypeAct = make(tr("Atom Types"), nullptr, &MainWindow::dlg_atoms);
    metaltypeAct = make(tr("Metals"), nullptr, &MainWindow::dlg_metals);
    ringstypeAct = make(tr("Rings"), nullptr, &MainWindow::dlg_rings);
    aminotypeAct = make(tr("Amino Acids"), nullptr, &MainWindow::dlg_aminoacids);
    sugartypeAct = make(tr("Sugars"), nullptr, &MainWindow::dlg_sugars);
    nuctypeAct = make(tr("Nucleosides"), nullptr, &MainWindow::dlg_nuc);
    orgmetypeAct = make(tr("Organo-Metallics"), nullptr, &MainWindow::dlg_orgmet);
    heterocyclesAct = make(tr("Heterocycles"), nullptr, &MainWindow::dlg_heterocycles);
    polymerAct = make(tr("Polymer Builder"), nullptr, &MainWindow::dlg_polymers);
    crystalAct = make(tr("Crystallography"), nullptr, &MainWindow::dlg_crystals);
    solvationAct = make(tr("Solvents/Solvation"), nullptr, &MainWindow::dlg_solvation);

    // Molecule
    selectMolAct = make(tr("Select Molecule"), nullptr, &MainWindow::selectMolecule);
    clearselectMolAct = make(tr("Clear Selected Molecule"), nullptr, &MainWindow::clearselectMolecule);
    connectMolAct = make(tr("Connect Molecules"), nullptr, &MainWindow::connectMolecule);
    findMolAct = make(tr("Find All Molecules"), nullptr, &MainWindow::findallMolecule);
    deleteMolAct = make(tr("Delete Molecule"), nullptr, &MainWindow::deleteMolecule);
    reduceMolAct = make(tr("Group Molecule Numbers"), nullptr, &MainWindow::reduceMolecule);

    // Mark
    fixAtomsAct = make(tr("Fix Atoms"), nullptr, &MainWindow::dlg_fixatom);
    fixDistAct = make(tr("Fix Distance"), nullptr, &MainWindow::dlg_fixdist);
    fixAngAct = make(tr("Fix Angle"), nullptr, &MainWindow::dlg_fixangle);
    fixTorAct = make(tr("Fix Torsions"), nullptr, &MainWindow::dlg_fixtor);
    markMetalAct = make(tr("Mark Metal Atoms"), nullptr, &MainWindow::dlg_mark_metal);
    markPiAct = make(tr("Mark Pi Atoms"), nullptr, &MainWindow::dlg_mark_pi);
    markHbondAct = make(tr("Hydrogen Bonding"), nullptr, &MainWindow::dlg_mark_hbond);
    markResetAct = make(tr("Reset"), nullptr, &MainWindow::dlg_mark_reset);

    // ForceField
    setMMFF_Act = checkable(make(tr("MMFF94"), nullptr, &MainWindow::set_MMFF_Force), true);
    setTKF_Act = checkable(make(tr("TKF"), nullptr, &MainWindow::set_TKF_Force), false);
    setMM3_Act = checkable(make(tr("MM3"), nullptr, &MainWindow::set_MM3_Force), false);
    setOPLSAA_Act = checkable(make(tr("OPLSAA"), nullptr, &MainWindow::set_OPLSAA_Force), false);
    setOPLSUA_Act = checkable(make(tr("United Atom"), nullptr, &MainWindow::set_OPLSUA_Force), false);
    ffGroupAct = new QActionGroup(this);
    for (QAction* a : {setMMFF_Act, setTKF_Act, setMM3_Act, setOPLSAA_Act, setOPLSUA_Act})
        ffGroupAct->addAction(a);
    // A field whose parameter file could not serve it is not offered.
    const std::pair<QAction*, int> fieldActs[] = {{setTKF_Act, 1}, {setMM3_Act, 3}, {setMMFF_Act, 7},
                                                  {setOPLSUA_Act, 8}, {setOPLSAA_Act, 9}};
    for (const auto& [act, id] : fieldActs)
        act->setEnabled(params->field_usable(id));
    updateFFMenu();

    // Options
    changeAtomColorAct = make(tr("Change Atom Colors"), nullptr, &MainWindow::changeAtomColors);
    changeBackColorAct = make(tr("Change Background Color"), nullptr, &MainWindow::changeBackground);
    changeExternalPathsAct = make(tr("Update/Set External Paths"), nullptr,
                                  &MainWindow::changeExternalPaths);
    useAddedParAct = checkable(make(tr("Use Added Parameters"), nullptr, &MainWindow::useAddedPar), false);
    viewAtomTypesAct = make(tr("View Atom Types"), nullptr, &MainWindow::viewAtomTypes);
    editAtomTypeAct = make(tr("Edit Atom Type"), nullptr, &MainWindow::editAtomType);

    // Help
    helpAct = make(tr("Help"), nullptr, &MainWindow::help);

    // Drawing tool bar
    drawAct = make(tr("Draw"), "Draw", &MainWindow::draw_draw);
    defaultTextSize = drawAct->font().pointSize();
    buildAct = make(tr("Build"), "Build", &MainWindow::draw_build);
    selA_Act = make(tr("SelA"), "Select Atom", &MainWindow::draw_selectA);
    selB_Act = make(tr("SelB"), "Select Bond", &MainWindow::draw_selectB);
    addbAct = make(tr("AddB"), "AddBond", &MainWindow::draw_addb);
    haddAct = make(tr("H-A/D"), "Add and Delete Hydrogens", &MainWindow::draw_hadd);
    deleteAct = make(tr("Del"), "Delete Atom or Bond", &MainWindow::draw_delete);
    moveAct = make(tr("MovA"), "Move Atom", &MainWindow::draw_move);
    rotbAct = make(tr("RotB"), "Rotate Bond", &MainWindow::draw_rotb);
    queryAct = make(tr("Query"), "Query Distance, Angle, Dihedral", &MainWindow::draw_query);
    updateAct = make(tr("Update"), "Update Structure and Image", &MainWindow::draw_update);
    restoreAct = make(tr("InitialView"), nullptr, &MainWindow::draw_restore);
}

void MainWindow::createMenus()
{
    QMenuBar* bar = menuBar();
    auto fill = [](QMenu* m, std::initializer_list<QAction*> actions) {
        for (QAction* a : actions) {
            if (a)
                m->addAction(a);
            else
                m->addSeparator();
        }
    };
    fileMenu = bar->addMenu(tr("&File"));
    fill(fileMenu, {newAct, openAct, saveAct, nullptr, readbakAct, writebakAct, nullptr,
                    saveGraphAct, printAct, nullptr});
    for (QAction* a : recentFileActions)
        fileMenu->addAction(a);
    fill(fileMenu, {nullptr, exitAct});

    editMenu = bar->addMenu(tr("Edit"));
    fill(editMenu, {eraseAct, nullptr, cutAct, copyAct, pasteAct, selectAllAct, nullptr, epimerAct,
                    enantiomerAct, orientAct});

    viewMenu = bar->addMenu(tr("View"));
    fill(viewMenu, {labelsAct, nullptr, stickAct, tubesAct, ballStickAct, nullptr, cpkAct,
                    surfaceAct, nullptr, hbondAct, bboneAct, ribbonAct, nullptr, ss_stereoAct,
                    rg_stereoAct, dipVectAct, nullptr, propertyAct});

    computeMenu = bar->addMenu(tr("Compute"));
    fill(computeMenu, {minimizeAct, singlepointAct, normalvibmodesAct, nullptr, ctkfAct,
                       gridSearchAct, batchAct, dynamAct, dockAct, nullptr, scanDistAct,
                       scanAngleAct, ddriveAct, nullptr, printEnergyAct, nullptr, gbsaAct, nullptr,
                       runMopacAct, runGaussianAct, batchSubmitAct, batchProcessAct, testAct});

    analyzeMenu = bar->addMenu(tr("Display"));
    fill(analyzeMenu, {areaAct, ptgrpAct, nullptr, compareAct, dihedAct, movieAct, dotmapAct,
                       multistrAct, nullptr, orbitalsAct, spectraAct, gaussdataAct, nullptr,
                       plotIRAct, plotVCDAct, plotNMRAct, plotUVAct, plotCUBEAct});

    templateMenu = bar->addMenu(tr("Templates"));
    fill(templateMenu, {atomtypeAct, metaltypeAct, ringstypeAct, aminotypeAct, sugartypeAct,
                        nuctypeAct, orgmetypeAct, heterocyclesAct, polymerAct, crystalAct,
                        solvationAct});

    moleculeMenu = bar->addMenu(tr("Molecule"));
    fill(moleculeMenu, {selectMolAct, clearselectMolAct, connectMolAct, findMolAct, deleteMolAct,
                        reduceMolAct});

    markMenu = bar->addMenu(tr("Mark"));
    fill(markMenu, {fixAtomsAct, fixDistAct, fixAngAct, fixTorAct, markMetalAct, markPiAct,
                    markHbondAct, markResetAct});

    forceFieldMenu = bar->addMenu(tr("ForceField"));
    fill(forceFieldMenu, {setMMFF_Act, setTKF_Act, setMM3_Act, setOPLSAA_Act, setOPLSUA_Act});

    optionsMenu = bar->addMenu(tr("Options"));
    fill(optionsMenu, {changeAtomColorAct, changeBackColorAct, changeExternalPathsAct,
                       useAddedParAct, nullptr, viewAtomTypesAct, editAtomTypeAct});

    helpMenu = bar->addMenu(tr("Help"));
    fill(helpMenu, {helpAct});
}
