// Quantum-chemistry input files opened through the File menu show the
// molecule with its bonds.

#include "app_fixture.h"

#include "model/atom.h"

#include <QAction>

TEST_F(AppTest, OpenReadsEveryQuantumChemistryInput)
{
    MainWindow& w = start();
    const QString dir = QString(ZIN_TEST_DATA) + "/qm/";
    struct Case {
        const char* file;
        const char* filter;
    };
    for (const Case& c : {Case{"obabel_caffeine.gzmat", "Gaussian Input (*.gjf *.com)"},
                          Case{"obabel_caffeine.com", "Gaussian Input (*.gjf *.com)"},
                          Case{"obabel_caffeine.mopin", "Mopac/Ampac Input (*.mop *.inp *.dat)"},
                          Case{"obabel_caffeine.mopcrt", "Mopac/Ampac Input (*.mop *.inp *.dat)"},
                          Case{"obabel_caffeine.gamin", "Gamess Input (*.inp)"},
                          Case{"obabel_caffeine.nw", "NWChem Input (*.nw)"}}) {
        // Empties the store before each file. Otherwise the atoms of the previous case could be
        // counted again, and opening could ask what to do with the structure on screen, which
        // would upset the count of prompts.
        w.find_action("&New")->trigger();
        prompt::FileChoice choice;
        choice.accepted = true;
        choice.name = dir + c.file;
        choice.filter = c.filter;
        prompts.files.push_back(choice);
        // Taken after New, so a question that New might ask is not counted against the opening.
        const size_t asked = prompts.asked.size();
        w.find_action("&Open...")->trigger();
        Atom& a = *w.get_atom();
        // Caffeine, C8H10N4O2, has 8 + 10 + 4 + 2 = 24 atoms. A connected molecule with two rings
        // has 24 - 1 + 2 = 25 bonds.
        EXPECT_EQ(a.get_natom(), 24) << c.file;
        EXPECT_EQ(a.get_nbond(), 25) << c.file;
        EXPECT_EQ(prompts.asked.size(), asked + 1) << c.file << " (only the file choice)";
    }
}
