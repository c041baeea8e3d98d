// The Display menu's surface area and volume of the structure on screen.

#include "app/mainwindow.h"

#include "geometry/connolly.h"
#include "model/atom.h"
#include "model/prompt.h"

#include <memory>

void MainWindow::analyze_area()
{
    // The van der Waals surface: the probe radius plays no part in mode 1.
    double area = 0.0, volume = 0.0;
    auto calc = std::make_unique<Connolly>(atom.get(), 1, 1.4, &area, &volume);
    if (!calc->complete() && atom->get_natom() > 0) {
        prompt::warning(tr("Area/Volume Results"),
                        tr("The surface area and volume could not be computed for this "
                           "structure."));
        return;
    }
    prompt::information(tr("Area/Volume Results"), tr("Area: %1 sq A\n Volume: %2 cu A")
                                                       .arg(QString::number(area, 'g', 6),
                                                            QString::number(volume, 'g', 6)));
}
