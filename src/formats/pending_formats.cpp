// Placeholder bodies of the readers that other subsystems add to the file
// hub (Gaussian control files). Each subsystem replaces its own
// entries here with the real reader when it lands.
#include "formats/files.h"

#include "formats/textfile.h"
#include "model/prompt.h"

void Finfo::not_available(const char* what)
{
    prompt::information(QStringLiteral("Not Available"),
                        QStringLiteral("%1 cannot be read or written yet.").arg(QLatin1String(what)));
}

