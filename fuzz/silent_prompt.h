#pragma once
// A prompt handler for the fuzz targets: every message and question is
// answered at once with its default button (and counted), every file or item
// choice is refused.

#include "model/prompt.h"

class SilentPrompt : public prompt::Handler {
public:
    long said = 0;  // messages and questions so far
    int message(prompt::Icon, const QString&, const QString&, int, int d) override
    {
        ++said;
        return d ? d : prompt::Ok;
    }
    int question(const QString&, const QString&, int, int d) override
    {
        ++said;
        return d ? d : prompt::Ok;
    }
    prompt::FileChoice openFile(const QString&, const QString&, const QStringList&,
                                const QString&) override
    {
        return {};
    }
    prompt::FileChoice saveFile(const QString&, const QString&, const QStringList&,
                                const QString&) override
    {
        return {};
    }
    int chooseItem(const QString&, const QString&, const QStringList&, int) override { return -1; }
};
