#pragma once
// The one application object of a UI test binary, made on first use (widgets
// need it; GoogleTest's main does not make one). Header-only so that engine
// test binaries, which do not link the widget library, are not touched.

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

inline QApplication* gui_app()
{
    static int argc = 1;
    static char name[] = "zintary-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Also when the binary is only asked for its list of tests.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        // Settings of the tests never reach the user's own: they live in a
        // folder that exists for this run only.
        static QTemporaryDir settingsDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        return a;
    }();
    return app;
}

// Made before any test (and any fixture member) is constructed.
inline const bool gui_app_made = (gui_app(), true);
