// File -> Open in the real window on a multi-structure file, through the
// structure picker, as the user does it: the file chosen in the file dialog
// (answered at once), the picker shown, structure 1 taken, and the
// structure drawn. Prints the times from the Open command (the file dialog
// is answered at once) to the file's choice, to the picker asked for and on
// screen, and to structure 1 read and painted in the view; with --all also the time
// to list every name of the file (the browser's list, and what the picker
// read before it listed names as they are needed).
//
//   xvfb-run -a picker_bench FILE.sdf [--all]
//
// Run from the build's bin folder (the parameter files lie beside it). The
// settings and the temporary files live in folders made for the run.

#include "app/mainwindow.h"
#include "app/qtprompt.h"
#include "app/selectStr.h"
#include "formats/files.h"
#include "model/atom.h"
#include "view/ui/glwidget.h"
#include "window_run.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// The window's prompts, with the file dialog answered by the file given.
class Answers : public QtPrompt {
public:
    Answers(QString file, const QElapsedTimer& clock) : file(std::move(file)), clock(clock) {}
    double answered = -1.0, asked = -1.0;
    prompt::FileChoice openFile(const QString&, const QString&, const QStringList&,
                                const QString&) override
    {
        answered = clock.elapsed() / 1000.0;
        prompt::FileChoice c;
        c.accepted = true;
        c.name = file;
        c.filter = QStringLiteral("SDF (*.sdf *.mol)");
        return c;
    }
    int chooseFrom(const QString& title, const QString& label, prompt::ItemSource& source,
                   int current) override
    {
        asked = clock.elapsed() / 1000.0;
        return QtPrompt::chooseFrom(title, label, source, current);
    }

private:
    QString file;
    const QElapsedTimer& clock;
};

// Notes the first paint of a widget after it is armed.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& c) : clock(c) {}
    bool armed = false;
    double at = -1.0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (armed && at < 0 && e->type() == QEvent::Paint)
            at = clock.elapsed() / 1000.0;
        return false;
    }

private:
    const QElapsedTimer& clock;
};

}  // namespace

int main(int argc, char** argv)
{
    WindowRun run(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: picker_bench FILE.sdf [--all]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo(file).isReadable()) {
        std::fprintf(stderr, "picker_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    const bool all = argc > 2 && std::strcmp(argv[2], "--all") == 0;

    QElapsedTimer clock;
    Answers prompts(file, clock);
    prompt::install(&prompts);
    MainWindow w;
    w.resize(1000, 760);
    w.show();
    QApplication::processEvents();

    FirstPaint painted(clock);
    w.get_glwidget()->installEventFilter(&painted);
    double shown = -1.0;
    int listed = 0;
    QString label;
    // The picker, once on screen, is answered with its first row.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* d = qobject_cast<SelectStrDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || shown >= 0)
            return;
        shown = clock.elapsed() / 1000.0;
        listed = d->rows_listed();
        label = d->count_text();
        d->set_current_row(0);
        d->accept();
    });
    watch.start(1);
    clock.start();
    w.find_action("&Open...")->trigger();
    const double read = clock.elapsed() / 1000.0;
    painted.armed = true;
    w.get_glwidget()->update();
    while (painted.at < 0 && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    watch.stop();
    std::printf("file dialog answered    %.4f s\n", prompts.answered);
    std::printf("picker asked for        %.4f s\n", prompts.asked);
    std::printf("picker on screen        %.4f s (%d rows listed, \"%s\")\n", shown, listed,
                label.toLocal8Bit().constData());
    std::printf("structure 1 read        %.4f s (%d atoms, \"%s\")\n", read,
                w.get_atom()->get_natom(), w.get_atom()->get_struct_title().c_str());
    std::printf("structure 1 painted     %.4f s\n", painted.at);
    std::printf("record starts noted to  structure %d\n",
                w.get_finfo()->record_starts_reach(file));

    if (all) {
        QElapsedTimer t;
        t.start();
        QStringList names;
        int count = 0;
        w.get_finfo()->list_strnames(names, count);
        std::printf("every name listed       %.4f s (%d names)\n", t.elapsed() / 1000.0,
                    static_cast<int>(names.size()));
    }
    prompt::install(nullptr);
    return 0;
}
