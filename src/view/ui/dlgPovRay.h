#pragma once
// The options of a POV-Ray scene (style, floor, stereo, factors, background,
// a colour and a finish per element or per molecule) and the scene writer
// that reads them. The dialog only collects options; callers run it and then
// call write_pov once or, for the frames of a movie, many times.

#include <QDialog>
#include <QString>

#include <vector>

class Atom;
class GLWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QRadioButton;

class dlgPovRay : public QDialog {
    Q_OBJECT

public:
    struct MyTriplet {
        int a1, a2, a3;  // element or molecule number, colour index, finish index
    };

    dlgPovRay(QWidget* parent, Atom* atom, GLWidget* glwidget, const QString& fileName);

    void init_pov();
    void update_pov_list();
    // Writes the scene for the store's current coordinates and the view's
    // current orientation; false (after a message naming the file) when the
    // file cannot be written.
    bool write_pov(const QString& fileName);

    // read back by tests and callers
    bool get_blob() const { return blob; }
    bool get_cpk() const { return cpk; }
    bool get_ballstick() const { return ballstick; }
    bool get_stick() const { return stick; }
    bool get_stereo() const { return stereo; }
    bool get_floor() const { return floor; }
    int get_background_color() const { return background_color; }
    double get_atom_factor() const { return atom_factor; }
    double get_bond_factor() const { return bond_factor; }
    double get_transmit() const { return transmit; }
    const std::vector<MyTriplet>& get_pov_data() const { return pov_data; }
    const std::vector<MyTriplet>& get_pov_substr() const { return pov_substr; }
    QStringList list_rows() const;
    // The entry shown in list row `row` (molecule rows first) takes the
    // colour or finish; a row or index outside the lists changes nothing.
    void set_row_color(int row, int colour);
    void set_row_finish(int row, int fin);
    QListView* list() const { return povList; }

public slots:
    void change_atom_colors();
    void change_atom_finish();
    void change_background_color();
    void set_default_options();
    void write_file();
    void set_blob();
    void set_cpk();
    void set_ball();
    void set_stick();
    void set_floor();
    void set_stereo();

private:
    bool molecule_mode() const;
    int pigment_at(int pos) const;
    int finish_at(int pos) const;
    void show_options();
    MyTriplet* entry_of_row(int row);

    Atom* atom;
    GLWidget* glwidget;
    QString filename;
    QPushButton *cancelButton, *defaultButton, *okButton;
    QPushButton *changeBackButton, *changeColorButton, *changeFinishButton;
    QRadioButton *blobButton, *cpkButton, *ballButton, *stickButton;
    QCheckBox *floorButton, *stereoButton;
    QLineEdit *atomText, *bondText, *transmitText;
    QListView* povList;
    QLabel* curBackTxt;
    bool blob = false, cpk = false, ballstick = true, stick = false, stereo = false, floor = false;
    int background_color = 3;
    double atom_factor = 1.0, bond_factor = 0.08, transmit = 0.5;
    std::vector<MyTriplet> pov_data, pov_substr;
    std::vector<int> Pigment, finish;
};

// Picks one of the colours; the selection is -1 until a row is chosen.
class dlgListColors : public QDialog {
    Q_OBJECT
public:
    dlgListColors(QWidget* parent, const QStringList& names);
    int get_selected_color() const { return selected_color; }
    QListWidget* list() const { return colorList; }
public slots:
    void set_selected_color(int row) { selected_color = row; }

private:
    QPushButton *acceptButton, *closeButton;
    QListWidget* colorList;
    int selected_color = -1;
};

// Picks one of the finishes; the selection is -1 until a row is chosen.
class dlgListFinish : public QDialog {
    Q_OBJECT
public:
    dlgListFinish(QWidget* parent, const QStringList& names);
    int get_selected_finish() const { return selected_finish; }
    QListWidget* list() const { return finishList; }
public slots:
    void set_selected_finish(int row) { selected_finish = row; }

private:
    QPushButton *acceptButton, *closeButton;
    QListWidget* finishList;
    int selected_finish = -1;
};
