// The program: the application object, the widget prompts, the main window
// and the event loop.

#include "app/mainwindow.h"
#include "app/myapplication.h"
#include "app/qtprompt.h"
#include "resources/resources.h"

int main(int argc, char** argv)
{
    MyApplication app(argc, argv);
    // Windows and messages without a title of their own are named after the program.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zintary"));
    zin_init_resources();
    QtPrompt prompts;
    prompt::install(&prompts);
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
