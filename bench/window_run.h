#pragma once
// A benchmark run of the real main window: the application, with the
// settings and the temporary files of the run in a folder made for it.

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace bench_detail {
// The folder, named as the temporary directory before the application starts.
struct RunFolder {
    QTemporaryDir home;
    RunFolder() { qputenv("TMPDIR", home.path().toLocal8Bit()); }
};
}  // namespace bench_detail

class WindowRun : bench_detail::RunFolder {
public:
    WindowRun(int& argc, char** argv) : app(argc, argv)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
    }
    QApplication app;
};
