#pragma once
// What a running calculation reports while it works (the minimisation output
// window, the search progress panel implement it) and how it learns that the
// user asked it to stop.

#include <QString>

class Progress {
public:
    virtual ~Progress() = default;
    // One line of text for the output page.
    virtual void text(const QString& line) { (void)line; }
    // The figures of one iteration of a minimisation or search step.
    virtual void step(int iteration, double energy, double gradient)
    {
        (void)iteration;
        (void)energy;
        (void)gradient;
    }
    // True once the user pressed a stop button.
    virtual bool stop_requested() { return false; }
    // The point at which the event loop may run for a moment.
    virtual void yield() {}
};
