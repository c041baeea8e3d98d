#pragma once
// The Options dialog in which the user browses for the MOPAC and Gaussian
// executables, or types their paths; the paths reach the settings when the
// program is left.

#include <QDialog>

class extPaths;
class QLineEdit;
class QPushButton;

class dlgExternalPaths : public QDialog {
    Q_OBJECT

public:
    dlgExternalPaths(QWidget* parent, extPaths* paths);

    QLineEdit* mopac_line() const { return mopacLine; }
    QLineEdit* gaussian_line() const { return gaussianLine; }
    QPushButton* edit_mopac_button() const { return editMopac; }
    QPushButton* edit_gaussian_button() const { return editGaussian; }
    QPushButton* close_button() const { return closeButton; }

public slots:
    void update_mopac_path();
    void update_gaussian_path();

private:
    extPaths* extPath;
    QPushButton* closeButton;
    QLineEdit* mopacLine;
    QLineEdit* gaussianLine;
    QPushButton* editMopac;
    QPushButton* editGaussian;
};
