#pragma once
// What a running calculation reports while it works (the minimisation output
// window, the search progress panel implement it) and how it learns that the
// user asked it to stop.

#include <QString>

// ---- the energy panel of the output window
// What a calculation shows beside its progress lines: the steric energy with its
// terms (kcal/mol) and the properties of the structure, taken while the
// calculation's terms exist.
struct EnergyReport {
    int field = 0;           // force-field id (1, 3, 7, 8, 9)
    double total = 0.0;      // steric energy
    bool has_hof = false;    // the field computes a heat of formation
    double hof = 0.0;        // heat of formation
    double dipole = 0.0;     // debye
    double xlogp = 0.0;
    QString xlogp_problem;   // why there is no logP (empty when there is one)
    double weight = 0.0;     // g/mol
    QString formula;
    double estr = 0.0, ebend = 0.0, eopb = 0.0, estrbnd = 0.0, etor = 0.0;
    double evdw = 0.0;       // 1-4 and other van der Waals together
    double eu = 0.0;         // electrostatic
    double eangang = 0.0, estrtor = 0.0, esolv = 0.0;
};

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
    // The energies and properties of the structure being computed, to be shown now.
    virtual void energies(const EnergyReport& report) { (void)report; }
};
