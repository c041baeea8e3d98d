#include "view/ui/dlgPovRay.h"

#include "model/atom.h"
#include "model/elements.h"
#include "model/prompt.h"
#include "view/ui/glwidget.h"
#include "view/ui/povTables.h"

#include <QCheckBox>
#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPositions = 103;  // default tables cover positions 0 to 102

QStringList colourNames()
{
    QStringList l;
    for (const POV_Ray_Col& c : Colors())
        l << QString::fromStdString(c.color);
    return l;
}

QStringList finishNames()
{
    QStringList l;
    for (const POV_Ray_Fin& f : Finish())
        l << QString::fromStdString(f.type);
    return l;
}

bool isLonePair(const Atom& atom, int i)
{
    return atom.get_tkf_type(i) == 20 || atom.get_atomnum(i) == 104;
}

}  // namespace

dlgPovRay::dlgPovRay(QWidget* parent, Atom* inAtom, GLWidget* inGl, const QString& fileName)
    : QDialog(nullptr), atom(inAtom), glwidget(inGl), filename(fileName)
{
    (void)parent;  // a top-level window of its own
    cancelButton = new QPushButton(tr("Cancel"));
    defaultButton = new QPushButton(tr("Defaults"));
    okButton = new QPushButton(tr("Accept"));
    changeBackButton = new QPushButton(tr("BackGround Color"));
    changeColorButton = new QPushButton(tr("Change Color"));
    changeFinishButton = new QPushButton(tr("Change Finish"));
    blobButton = new QRadioButton(tr("Blob"));
    cpkButton = new QRadioButton(tr("CPK"));
    ballButton = new QRadioButton(tr("Ball and Stick"));
    stickButton = new QRadioButton(tr("Stick"));
    floorButton = new QCheckBox(tr("Floor"));
    stereoButton = new QCheckBox(tr("Stereo"));
    atomText = new QLineEdit;
    bondText = new QLineEdit;
    transmitText = new QLineEdit;
    povList = new QListView;
    curBackTxt = new QLabel;

    auto* grid = new QGridLayout;
    grid->addWidget(cpkButton, 0, 0);
    grid->addWidget(blobButton, 0, 1);
    grid->addWidget(ballButton, 1, 0);
    grid->addWidget(stickButton, 1, 1);
    grid->addWidget(floorButton, 2, 0);
    grid->addWidget(stereoButton, 2, 1);
    grid->addWidget(new QLabel(tr("Atom Factor")), 3, 0);
    grid->addWidget(atomText, 3, 1);
    grid->addWidget(new QLabel(tr("Bond Factor")), 4, 0);
    grid->addWidget(bondText, 4, 1);
    grid->addWidget(new QLabel(tr("Transmitance")), 5, 0);
    grid->addWidget(transmitText, 5, 1);
    grid->addWidget(changeBackButton, 6, 0);
    grid->addWidget(curBackTxt, 6, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(changeColorButton);
    side->addWidget(changeFinishButton);
    side->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(povList);
    listRow->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(defaultButton);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(listRow);
    top->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &dlgPovRay::write_file);
    connect(defaultButton, &QPushButton::clicked, this, &dlgPovRay::set_default_options);
    connect(changeBackButton, &QPushButton::clicked, this, &dlgPovRay::change_background_color);
    connect(changeColorButton, &QPushButton::clicked, this, &dlgPovRay::change_atom_colors);
    connect(changeFinishButton, &QPushButton::clicked, this, &dlgPovRay::change_atom_finish);
    connect(blobButton, &QRadioButton::clicked, this, &dlgPovRay::set_blob);
    connect(cpkButton, &QRadioButton::clicked, this, &dlgPovRay::set_cpk);
    connect(ballButton, &QRadioButton::clicked, this, &dlgPovRay::set_ball);
    connect(stickButton, &QRadioButton::clicked, this, &dlgPovRay::set_stick);
    connect(floorButton, &QCheckBox::clicked, this, &dlgPovRay::set_floor);
    connect(stereoButton, &QCheckBox::clicked, this, &dlgPovRay::set_stereo);

    init_pov();
    show_options();

    pov_data.clear();
    pov_substr.clear();
    if (molecule_mode())
        for (int m = 0; m <= atom->get_nmolecule(); ++m)
            pov_substr.push_back({m, pigment_at(m + 1), finish_at(m + 1)});
    std::vector<int> seen;
    for (int i = 0; i < atom->get_natom(); ++i) {
        const int z = atom->get_atomnum(i);
        // Lone pairs are never drawn, so they get no entry.
        if (z < 1 || z > 103 || isLonePair(*atom, i))
            continue;
        if (std::find(seen.begin(), seen.end(), z) != seen.end())
            continue;
        seen.push_back(z);
        pov_data.push_back({z, pigment_at(z), finish_at(z)});
    }
    update_pov_list();
}

bool dlgPovRay::molecule_mode() const { return glwidget && glwidget->get_labelStyle() == 12; }

// Positions past the tables take the defaults of the last position.
int dlgPovRay::pigment_at(int pos) const { return Pigment[std::clamp(pos, 0, kPositions - 1)]; }
int dlgPovRay::finish_at(int pos) const { return finish[std::clamp(pos, 0, kPositions - 1)]; }

namespace {

// The named colour nearest to r, g, b (0 to 1).
int nearest_colour(double r, double g, double b)
{
    int best = 0;
    double bestD = 1e9;
    const std::vector<POV_Ray_Col>& c = Colors();
    for (std::size_t i = 0; i < c.size(); ++i) {
        const double d = (c[i].r - r) * (c[i].r - r) + (c[i].g - g) * (c[i].g - g) +
                         (c[i].b - b) * (c[i].b - b);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

void dlgPovRay::init_pov()
{
    blob = cpk = stick = false;
    ballstick = true;
    floor = stereo = false;
    background_color = 3;
    // The scene starts as the view shows the structure: in its style, on its
    // background and, element by element, in the nearest named colour.
    if (glwidget) {
        if (glwidget->get_cpkStyle()) {
            ballstick = false;
            cpk = true;
        } else if (!glwidget->get_bsStyle() &&
                   (glwidget->get_stickStyle() || glwidget->get_tubeStyle())) {
            ballstick = false;
            stick = true;
        }
        const QColor back = glwidget->get_background();
        background_color = nearest_colour(back.redF(), back.greenF(), back.blueF());
    }
    atom_factor = 1.0;
    bond_factor = 0.08;
    transmit = 0.5;
    Pigment.assign(kPositions, 109);
    finish.assign(kPositions, 11);
    if (molecule_mode()) {
        static const char* const names[] = {
            "Blue", "Blue", "Green", "Red", "Gray60 ", "Yellow", "Cyan", "MediumBlue", "Violet",
            "Turquoise", "Pink", "Yellow", "ForestGreen", "Brown", "DarkPurple", "Gray85 ",
            "Light_Purple", "LightBlue", "LightSteelBlue", "Magenta", "MediumBlue", "NavyBlue",
            "Orange ", "RichBlue", "Scarlet", "SkyBlue", "SpringGreen", "Gray10 ", "Gray20 ",
            "Gray30 ", "Gray40 ", "Gray50 ", "Gray70 "};
        const int n = static_cast<int>(sizeof names / sizeof names[0]);
        for (int p = 0; p < kPositions; ++p)
            Pigment[p] = pov_color_index(p < n ? names[p] : "Gray");
        return;
    }
    for (int p = 18; p < kPositions; ++p)
        finish[p] = 7;
    auto set = [this](int p, int colour) {
        Pigment[p] = colour;
        finish[p] = 11;
    };
    set(0, 50);
    set(1, 50);
    set(2, 50);
    set(3, 109);
    set(4, 109);
    set(5, 58);
    set(6, 16);
    set(7, 77);
    set(8, 102);
    set(9, 118);
    for (int p = 10; p <= 13; ++p)
        set(p, 109);
    set(14, 99);
    set(15, 99);
    set(16, 127);
    set(17, 35);
    set(35, 9);
    set(53, 21);
    if (glwidget && atom) {
        for (int z = 1; z < kPositions; ++z) {
            double r = 0.0, g = 0.0, b = 0.0;
            atom->get_atom_colorF(z - 1, r, g, b);
            Pigment[z] = nearest_colour(r, g, b);
        }
    }
}

void dlgPovRay::show_options()
{
    ballButton->setChecked(ballstick);
    blobButton->setChecked(blob);
    cpkButton->setChecked(cpk);
    stickButton->setChecked(stick);
    floorButton->setChecked(floor);
    stereoButton->setChecked(stereo);
    atomText->setText(QString::number(atom_factor, 'g', 6));
    bondText->setText(QString::number(bond_factor, 'g', 6));
    transmitText->setText(QString::number(transmit, 'g', 6));
    curBackTxt->setText(QString::fromStdString(Colors()[background_color].color));
}

QStringList dlgPovRay::list_rows() const
{
    QStringList rows;
    auto colour = [](int c) {
        return (c >= 0 && c < static_cast<int>(Colors().size())) ? QString::fromStdString(Colors()[c].color)
                                                                 : QString();
    };
    auto fin = [](int f) {
        return (f >= 0 && f < static_cast<int>(Finish().size())) ? QString::fromStdString(Finish()[f].type)
                                                                 : QString();
    };
    if (molecule_mode())
        for (const MyTriplet& t : pov_substr)
            rows << "Molecule " + QString::number(t.a1 + 1) + " " + colour(t.a2) + "  " + fin(t.a3);
    for (const MyTriplet& t : pov_data)
        rows << QString::fromStdString(get_element_name(t.a1)) + "  " + colour(t.a2) + "  " + fin(t.a3);
    return rows;
}

void dlgPovRay::update_pov_list()
{
    QAbstractItemModel* old = povList->model();
    povList->setModel(new QStringListModel(list_rows(), povList));
    delete old;
}

dlgPovRay::MyTriplet* dlgPovRay::entry_of_row(int row)
{
    const int nmol = molecule_mode() ? static_cast<int>(pov_substr.size()) : 0;
    if (row < 0)
        return nullptr;
    if (row < nmol)
        return &pov_substr[row];
    const int e = row - nmol;
    return e < static_cast<int>(pov_data.size()) ? &pov_data[e] : nullptr;
}

void dlgPovRay::set_row_color(int row, int colour)
{
    MyTriplet* entry = entry_of_row(row);
    if (!entry || colour < 0 || colour >= static_cast<int>(Colors().size()))
        return;
    entry->a2 = colour;
    update_pov_list();
}

void dlgPovRay::set_row_finish(int row, int fin)
{
    MyTriplet* entry = entry_of_row(row);
    if (!entry || fin < 0 || fin >= static_cast<int>(Finish().size()))
        return;
    entry->a3 = fin;
    update_pov_list();
}

void dlgPovRay::change_atom_colors()
{
    const int row = povList->currentIndex().isValid() ? povList->currentIndex().row() : -1;
    MyTriplet* entry = entry_of_row(row);
    if (!entry) {
        prompt::information(QStringLiteral("POV_Ray"), tr("You must select an item in the list."), prompt::Ok);
        return;
    }
    auto* chooser = new dlgListColors(this, colourNames());
    if (chooser->exec() == QDialog::Accepted)
        set_row_color(row, chooser->get_selected_color());
}

void dlgPovRay::change_atom_finish()
{
    const int row = povList->currentIndex().isValid() ? povList->currentIndex().row() : -1;
    MyTriplet* entry = entry_of_row(row);
    if (!entry) {
        prompt::information(QStringLiteral("POV_Ray"), tr("You must select an item in the list."), prompt::Ok);
        return;
    }
    auto* chooser = new dlgListFinish(this, finishNames());
    if (chooser->exec() == QDialog::Accepted)
        set_row_finish(row, chooser->get_selected_finish());
}

void dlgPovRay::change_background_color()
{
    auto* chooser = new dlgListColors(this, colourNames());
    if (chooser->exec() == QDialog::Accepted && chooser->get_selected_color() >= 0) {
        background_color = chooser->get_selected_color();
        curBackTxt->setText(QString::fromStdString(Colors()[background_color].color));
    }
}

void dlgPovRay::set_default_options()
{
    init_pov();
    show_options();
}

void dlgPovRay::write_file()
{
    struct Field {
        QLineEdit* edit;
        const char* name;
        double upper;
        double* value;
    };
    const Field fields[] = {{atomText, "Atom Factor", 10.0, &atom_factor},
                            {bondText, "Bond Factor", 4.0, &bond_factor},
                            {transmitText, "Transmitance", 1.0, &transmit}};
    double values[3];
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        const double v = fields[k].edit->text().trimmed().toDouble(&ok);
        if (!ok || !(v > 0.0 && v < fields[k].upper)) {
            prompt::information(QStringLiteral("POV_Ray"),
                                tr("%1 must be a number greater than 0 and less than %2.")
                                    .arg(tr(fields[k].name))
                                    .arg(fields[k].upper));
            fields[k].edit->setFocus();
            return;
        }
        values[k] = v;
    }
    for (int k = 0; k < 3; ++k)
        *fields[k].value = values[k];
    accept();
}

void dlgPovRay::set_blob()
{
    blob = true;
    cpk = ballstick = stick = false;
}
void dlgPovRay::set_cpk()
{
    cpk = true;
    blob = ballstick = stick = false;
}
void dlgPovRay::set_ball()
{
    ballstick = true;
    blob = cpk = stick = false;
}
void dlgPovRay::set_stick()
{
    stick = true;
    blob = cpk = ballstick = false;
}
void dlgPovRay::set_floor() { floor = !floor; }
void dlgPovRay::set_stereo() { stereo = !stereo; }

// ---------------------------------------------------------------- choosers

namespace {

template <typename Dialog>
QListWidget* buildChooser(Dialog* d, const QStringList& names, QPushButton*& accept, QPushButton*& close)
{
    auto* list = new QListWidget;
    list->addItems(names);
    accept = new QPushButton(QObject::tr("Accept"));
    close = new QPushButton(QObject::tr("Cancel"));
    auto* row = new QHBoxLayout;
    row->addWidget(accept);
    row->addWidget(close);
    row->addStretch();
    auto* top = new QVBoxLayout(d);
    top->addWidget(list);
    top->addLayout(row);
    QObject::connect(accept, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
    return list;
}

}  // namespace

dlgListColors::dlgListColors(QWidget* parent, const QStringList& names) : QDialog(parent)
{
    colorList = buildChooser(this, names, acceptButton, closeButton);
    connect(colorList, &QListWidget::currentRowChanged, this, &dlgListColors::set_selected_color);
}

dlgListFinish::dlgListFinish(QWidget* parent, const QStringList& names) : QDialog(parent)
{
    finishList = buildChooser(this, names, acceptButton, closeButton);
    connect(finishList, &QListWidget::currentRowChanged, this, &dlgListFinish::set_selected_finish);
}
