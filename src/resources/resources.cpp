#include <QtGlobal>

// Makes the compiled-in resources of this static library available to the
// program (static libraries need an explicit initialisation call).
void zin_init_resources()
{
#ifdef ZIN_HAVE_QRC
    Q_INIT_RESOURCE(zintary);
#endif
}
