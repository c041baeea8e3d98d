#pragma once
// The polymer builder page of the tool dock: six tag buttons and Save
// Monomer make a monomer file of the structure on screen; up to three
// monomer files are then added to the chain, each press its own number of
// copies and joint dihedral.

#include "builder/monomer.h"

#include <QWidget>

#include <string>

class Atom;
class Finfo;
class GLWidget;
class Progress;
class QLabel;
class QLineEdit;
class QPushButton;

class dlgPolymer : public QWidget {
    Q_OBJECT

public:
    dlgPolymer(QWidget* parent, Atom* atom, GLWidget* glwidget);

    void set_file_info(Finfo* inFile) { finfo = inFile; }
    // Where long builds report and learn that they are to stop (none: they
    // run to the end).
    void set_progress(Progress* p) { progress = p; }
    int read_numcopies();
    double read_angle1();
    double read_angle2();
    double read_angle3();

    Atom* atom;
    GLWidget* glwidget;
    Finfo* finfo = nullptr;
    int e1 = -1, s1 = -1, e1r = -1, e1a = -1, s1r = -1, s1a = -1;
    int numCopies = 1;
    std::string file1, file2, file3;
    double angle1 = 180.0, angle2 = 180.0, angle3 = 180.0;
    QPushButton *e1Button, *e1aButton, *e1rButton, *s1Button, *s1aButton, *s1rButton;
    QPushButton* setMonomerFile;
    QLabel *e1Txt, *e1aTxt, *e1rTxt, *s1Txt, *s1aTxt, *s1rTxt;
    QPushButton *getStr1, *getStr2, *getStr3;
    QLabel *mono1Txt, *mono2Txt, *mono3Txt;
    QLineEdit *getAngle1, *getAngle2, *getAngle3;
    QPushButton *addStr1, *addStr2, *addStr3;
    QLineEdit* setNumCopies;

public slots:
    void init();
    void set_S1();
    void set_S1R();
    void set_S1A();
    void set_E1();
    void set_E1R();
    void set_E1A();
    void set_monomer_file();
    bool get_polymer_file1();
    bool get_polymer_file2();
    bool get_polymer_file3();
    void build_poly1();
    void build_poly2();
    void build_poly3();

private:
    void set_tag(int* tag, QLabel* label);
    bool get_polymer_file(std::string* file, QLabel* label);
    void build_poly(int which);
    Progress* progress = nullptr;
};
