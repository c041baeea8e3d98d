// How often the real window refreshes during a long minimisation: the
// 5,004-atom box of bench/data/box_5000.mol2 minimised under MMFF94 through
// Compute -> Minimize, with the times at which the view repainted and the
// output page's progress lines changed, and how long Stop takes to end the
// job once pressed.
//
//   xvfb-run -a refresh_bench [seconds before Stop=30] [structure]
//
// Run from the build's bin folder (the parameter files lie beside it). The
// settings and the temporary files live in folders made for the run.

#include "app/mainwindow.h"
#include "compute/ui/minimWindow.h"
#include "model/atom.h"
#include "support/recording_prompt.h"
#include "view/ui/glwidget.h"
#include "window_run.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Counts the paint events of a widget.
class PaintClock : public QObject {
public:
    PaintClock(const QElapsedTimer& c) : clock(c) {}
    std::vector<double> times;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            times.push_back(clock.elapsed() / 1000.0);
        return false;
    }

private:
    const QElapsedTimer& clock;
};

void summary(const char* what, std::vector<double> t, double from, double to)
{
    t.erase(std::remove_if(t.begin(), t.end(), [&](double x) { return x < from || x > to; }),
            t.end());
    std::vector<double> gaps;
    for (size_t i = 1; i < t.size(); ++i)
        gaps.push_back(t[i] - t[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    const double median = gaps.empty() ? 0.0 : gaps[gaps.size() / 2];
    const double worst = gaps.empty() ? 0.0 : gaps.back();
    std::printf("%-15s %4zu in %.1f s  %.2f per second  median gap %.3f s  longest gap %.3f s\n",
                what, t.size(), to - from, t.size() / std::max(1e-9, to - from), median, worst);
}

}  // namespace

int main(int argc, char** argv)
{
    WindowRun run(argc, argv);
    const double stopAfter = argc > 1 ? std::atof(argv[1]) : 30.0;
    const QString structure =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ZIN_BENCH_DATA "/box_5000.mol2");

    RecordingPrompt prompts;
    MainWindow w;
    w.resize(1000, 760);
    w.show();
    prompt::FileChoice c;
    c.accepted = true;
    c.name = structure;
    c.filter = QStringLiteral("Mol2 (*.mol2)");
    prompts.files.push_back(c);
    w.find_action("&Open...")->trigger();
    std::printf("%s: %d atoms\n", structure.toLocal8Bit().constData(), w.get_atom()->get_natom());

    QElapsedTimer clock;
    clock.start();
    PaintClock paints(clock);
    w.get_glwidget()->installEventFilter(&paints);
    std::vector<double> lines;
    QString lastLine;
    double pressed = -1.0, started = -1.0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        minimWindow* out = w.get_output_window();
        if (w.job_running() && started < 0)
            started = clock.elapsed() / 1000.0;
        const QString now = out->line_text(std::max(1, out->filled_lines()));
        if (now != lastLine) {
            lastLine = now;
            lines.push_back(clock.elapsed() / 1000.0);
        }
        if (pressed < 0 && started >= 0 && clock.elapsed() / 1000.0 - started >= stopAfter) {
            pressed = clock.elapsed() / 1000.0;
            out->stop_button()->click();
        }
    });
    watch.start(5);
    w.find_action("Minimize")->trigger();
    const double ended = clock.elapsed() / 1000.0;
    watch.stop();
    const double from = std::max(0.0, started) + 1.0;
    const double to = pressed > 0 ? pressed : ended;
    summary("view repaints", paints.times, from, to);
    summary("progress lines", lines, from, to);
    if (pressed > 0)
        std::printf("Stop pressed at %.1f s; the job ended %.3f s later\n", pressed - started,
                    ended - pressed);
    else
        std::printf("the minimisation ended by itself after %.1f s\n", ended - started);
    return 0;
}
