#pragma once
// The paths of the MOPAC and Gaussian executables the user set in the options,
// kept in the settings between runs.

#include <QString>

class QSettings;

class extPaths {
public:
    QString get_mopac_path() const { return mopacPath; }
    QString get_gaussian_path() const { return gaussianPath; }
    void set_mopac_path(const QString& p) { mopacPath = p; }
    void set_gaussian_path(const QString& p) { gaussianPath = p; }
    void readSettings(QSettings& settings);
    void writeSettings(QSettings& settings) const;

private:
    QString mopacPath;
    QString gaussianPath;
};
