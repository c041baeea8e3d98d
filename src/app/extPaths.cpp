/*
 * Moves the two paths between this object and the caller's QSettings; a key not yet stored reads
 * as an empty path.
 */
#include "app/extPaths.h"

#include <QSettings>

void extPaths::readSettings(QSettings& settings)
{
    mopacPath = settings.value("mopacPath", QString()).toString();
    gaussianPath = settings.value("gaussianPath", QString()).toString();
}

void extPaths::writeSettings(QSettings& settings) const
{
    settings.setValue("mopacPath", mopacPath);
    settings.setValue("gaussianPath", gaussianPath);
}
