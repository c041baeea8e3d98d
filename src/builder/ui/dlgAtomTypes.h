#pragma once
// The builder palettes: atom types and metals (the view's type-setting mode),
// and the ring, amino-acid, sugar and organometallic template palettes.

#include <QDialog>
#include <QString>
#include <QWidget>

class Atom;
class GLWidget;
class ForceField;
class Parameters;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// One button of a palette: caption, grid row and column, and the code that a
// click delivers.
struct AtomTypes {
    QString aName;
    int row, col, retval;
};
struct MetalTypes {
    QString metal_name;
    int row, col, retval;
};
struct RingTypes {
    QString name;
    int row, col, retval;
};
struct AminoTypes {
    QString name;
    int row, col, retval;
};
struct SugarTypes {
    QString name;
    int row, col, retval;
};
struct OrgMetTypes {
    QString name;
    int row, col, retval;
};

// The buttons of a dock palette take the dock's width rather than widening
// it for their captions.
void narrow(QPushButton* b);

extern const AtomTypes aTypeButton[36];
extern const MetalTypes metalButton[86];
extern const RingTypes ringButton[32];
extern const AminoTypes aButton[24];
extern const SugarTypes sButton[25];
extern const OrgMetTypes OrgMetTypeButton[16];

class dlgAtomTypes : public QWidget {
    Q_OBJECT
public:
    dlgAtomTypes(QWidget* parent, Atom* atom);
    ~dlgAtomTypes() override = default;

    Atom* atom;
    QPushButton* atypeButton[36];

signals:
    void updateToolBar();
public slots:
    void setAtomType(int t);
};

class dlgMetalTypes : public QDialog {
    Q_OBJECT
public:
    dlgMetalTypes(QWidget* parent, Atom* atom);
    ~dlgMetalTypes() override = default;

    Atom* atom;
    QPushButton* closeButton;
    QPushButton* mtypeButton[86];

signals:
    void updateToolBar();
public slots:
    void setMetalType(int z);
};

class dlgRingTypes : public QWidget {
    Q_OBJECT
public:
    dlgRingTypes(QWidget* parent, Atom* atom, GLWidget* view);
    ~dlgRingTypes() override = default;

    Atom* atom;
    GLWidget* glwidget;
    QPushButton* rtypeButton[32];

public slots:
    void setRingType(int code);
};

class dlgAminoTypes : public QWidget {
    Q_OBJECT
public:
    dlgAminoTypes(QWidget* parent, Atom* atom, GLWidget* view, ForceField* ff);
    ~dlgAminoTypes() override = default;

    Atom* atom;
    GLWidget* glwidget;
    ForceField* ffield;
    int aminoConnect = 0;
    int aminoTurn = -1;
    QPushButton* aminoButton[24];
    QCheckBox* connectButton;
    QRadioButton *ahelix, *bsheet, *bturn, *bturn2;
    QLabel *nCap, *cCap;
    QPushButton *acetButton, *formButton, *nmeButton, *nh2Button;

public slots:
    void setAminoType(int code);
    void setAminoConnect();
    void setAminoHelix();
    void setAminoSheet();
    void setAminoTurn1();
    void setAminoTurn2();
    void setNcapAcet();
    void setNcapForm();
    void setCcapNME();
    void setCcapNH2();

private:
    // Runs one insertion under the MMFF94 id, then gives every atom its
    // current type in the field that was current before, and repaints.
    void insert(int code);
};

class dlgSugarTypes : public QWidget {
    Q_OBJECT
public:
    dlgSugarTypes(QWidget* parent, Atom* atom, GLWidget* view);
    ~dlgSugarTypes() override = default;

    Atom* atom;
    GLWidget* glwidget;
    int sugarConnect = 0;
    int sugarTurn = 11;
    int sugarConn = 4;
    QPushButton* sugarButton[25];
    QCheckBox* connectButton;
    QRadioButton *alpha, *beta, *t12, *t13, *t14, *t16;
    QLabel* stereo;

public slots:
    void setSugarType(int code);
    void setSugarConnect();
    void setSugarAlpha();
    void setSugarBeta();
    void setSugar12();
    void setSugar13();
    void setSugar14();
    void setSugar16();
};

class dlgOrgMet : public QWidget {
    Q_OBJECT
public:
    dlgOrgMet(QWidget* parent, Atom* atom, GLWidget* view, Parameters* params);
    ~dlgOrgMet() override = default;

    Atom* atom;
    GLWidget* glwidget;
    Parameters* params;
    QPushButton* orgMetButton[16];

public slots:
    void setOrgMetType(int code);
};
