// The program: the application object, the widget prompts, the main window
// and the event loop.

#include "app/mainwindow.h"
#include "app/myapplication.h"
#include "app/qtprompt.h"
#include "model/runtimefiles.h"
#include "model/settingsfile.h"
#include "resources/resources.h"

#include <QSettings>

int main(int argc, char** argv)
{
    MyApplication app(argc, argv);
    // Windows and messages without a title of their own are named after the program.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zintary"));
    zin_init_resources();
    QtPrompt prompts;
    prompt::install(&prompts);
    // Before anything reads the settings: a file Qt cannot read safely is
    // moved aside; one that cannot be moved is not used this run.
    const QString settings = settingsfile::path();
    const settingsfile::Vetted vetted = settingsfile::vet(settings);
    if (!vetted.why.isEmpty()) {
        if (vetted.setAside.isEmpty())
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, runtimefiles::privateDir());
        prompt::warning(QStringLiteral("Zintary"), settingsfile::message(settings, vetted));
    }
    int status = 1;
    {
        MainWindow window;
        QObject::connect(&window, &MainWindow::windowClosed, &app, &QCoreApplication::quit);
        if (window.started()) {
            window.show();
            status = app.exec();
        }
    }
    prompt::install(nullptr);
    return status;
}
