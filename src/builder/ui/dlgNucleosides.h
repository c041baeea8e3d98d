#pragma once
// The nucleic-acid builder page of the tool dock: letter buttons that build
// one nucleotide at once or, with Connect checked, spell a sequence that
// "Build Single" builds as one strand and "Build Double" as a duplex (RNA
// always in the A form).

#include "builder/nucleic.h"

#include <QWidget>

class Atom;
class GLWidget;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class dlgNucleosides : public QWidget {
    Q_OBJECT

public:
    dlgNucleosides(QWidget* parent, Atom* atom, GLWidget* glwidget);

    // Resets the panel: Connect off, DNA, B form, empty sequence.
    void init();

    Atom* atom;
    GLWidget* glwidget;
    NucBuilder builder;

    QPushButton *nucA_Button, *nucT_Button, *nucC_Button, *nucG_Button, *nucU_Button;
    QPushButton *buildSingleButton, *buildDoubleButton;
    QCheckBox* nucConnectButton;
    QRadioButton *nucDnaButton, *nucRnaButton;
    QRadioButton *nucAlphaButton, *nucBetaButton, *nucZedButton;
    QLineEdit* nucString;

    int nucConnect = 0;
    int nucType = nucleic::DNA;
    int nucAngle = nucleic::BETA;
    QString Residues;

public slots:
    void setNuc_connect();
    void setNuc_dna();
    void setNuc_rna();
    void setNuc_alpha();
    void setNuc_beta();
    void setNuc_zed();
    void nucReadA();
    void nucReadT();
    void nucReadC();
    void nucReadG();
    void nucReadU();
    void nucBuildSingle();
    void nucBuildDouble();

private:
    void readLetter(QChar letter);
    // Typing, bond lists, centring and the repaint after a build.
    void finishBuild();
};
