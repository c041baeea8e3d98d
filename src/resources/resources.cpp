#include "resources/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be called from outside any namespace.
static void init_zintary_qrc()
{
#ifdef ZIN_HAVE_QRC
    Q_INIT_RESOURCE(zintary);
#endif
}

void zin_init_resources() { init_zintary_qrc(); }
