#pragma once
// The widget implementation of the prompt interface: message boxes, file
// dialogs and list pickers. The program installs one at start-up.

#include "model/prompt.h"

class QtPrompt : public prompt::Handler,
                 public prompt::LabelledHandler,
                 public prompt::SourceHandler {
public:
    int message(prompt::Icon icon, const QString& title, const QString& text, int buttons,
                int defaultButton) override;
    int question(const QString& title, const QString& text, int buttons,
                 int defaultButton) override;
    prompt::FileChoice openFile(const QString& title, const QString& dir,
                                const QStringList& filters, const QString& selectedFilter) override;
    prompt::FileChoice saveFile(const QString& title, const QString& dir,
                                const QStringList& filters, const QString& selectedFilter) override;
    int chooseItem(const QString& title, const QString& label, const QStringList& items,
                   int current) override;
    int choice(const QString& title, const QString& text, const QStringList& labels,
               int rejectIndex) override;
    // The structure picker over names found as the list needs them.
    int chooseFrom(const QString& title, const QString& label, prompt::ItemSource& source,
                   int current) override;
};
