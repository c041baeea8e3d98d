#pragma once
// How engine code asks or tells the user something. The application installs a
// widget implementation at start-up; tests install one that records and answers.
// With none installed every call writes the prompt to standard error and returns
// the reject button (or the default the call names) without blocking.

#include <QString>
#include <QStringList>

namespace prompt {

// Button values equal those of the widget toolkit's standard buttons so that
// the widget implementation can pass them straight through.
enum Button : int {
    NoButton = 0x00000000,
    Ok = 0x00000400,
    Save = 0x00000800,
    Open = 0x00002000,
    Yes = 0x00004000,
    No = 0x00010000,
    Abort = 0x00040000,
    Retry = 0x00080000,
    Ignore = 0x00100000,
    Close = 0x00200000,
    Cancel = 0x00400000,
    Discard = 0x00800000,
};

enum class Icon { NoIcon, Information, Warning, Critical, Question };

struct FileChoice {
    bool accepted = false;
    QString name;    // the chosen file
    QString filter;  // the filter entry the user chose
};

class Handler {
public:
    virtual ~Handler() = default;
    // A message box; returns the button pressed.
    virtual int message(Icon icon, const QString& title, const QString& text, int buttons,
                        int defaultButton) = 0;
    // A question; returns the button pressed.
    virtual int question(const QString& title, const QString& text, int buttons,
                         int defaultButton) = 0;
    virtual FileChoice openFile(const QString& title, const QString& dir,
                                const QStringList& filters, const QString& selectedFilter) = 0;
    virtual FileChoice saveFile(const QString& title, const QString& dir,
                                const QStringList& filters, const QString& selectedFilter) = 0;
    // Pick one item of a list; returns its index or -1 when rejected.
    virtual int chooseItem(const QString& title, const QString& label, const QStringList& items,
                           int current) = 0;
};

// The one process-wide handler (nullptr: the standard-error fallback).
void install(Handler* h);
Handler* installed();

// The button Escape would give among `buttons`.
// How many messages and questions have been given so far (a caller tells
// whether a step it ran said anything).
unsigned long said();

int rejectButton(int buttons);

int message(Icon icon, const QString& title, const QString& text, int buttons = Ok,
            int defaultButton = NoButton);
inline int information(const QString& title, const QString& text, int buttons = Ok)
{
    return message(Icon::Information, title, text, buttons, NoButton);
}
inline int warning(const QString& title, const QString& text, int buttons = Ok)
{
    return message(Icon::Warning, title, text, buttons, NoButton);
}
inline int critical(const QString& title, const QString& text, int buttons = Ok)
{
    return message(Icon::Critical, title, text, buttons, NoButton);
}
// With no handler the answer is defaultButton when given, else the reject button.
int question(const QString& title, const QString& text, int buttons = Yes | No,
             int defaultButton = NoButton);
FileChoice openFile(const QString& title, const QString& dir, const QStringList& filters,
                    const QString& selectedFilter = QString());
FileChoice saveFile(const QString& title, const QString& dir, const QStringList& filters,
                    const QString& selectedFilter = QString());
int chooseItem(const QString& title, const QString& label, const QStringList& items,
               int current = 0);

}  // namespace prompt

// ---- A question with buttons of its own labels (the save dialog's
// "Cancel", "Overwrite", "Append"). Returns the index of the label pressed;
// rejectIndex is what Escape gives. Handlers that do not offer it answer
// rejectIndex, as does the standard-error fallback.
namespace prompt {
class LabelledHandler {
public:
    virtual ~LabelledHandler() = default;
    virtual int choice(const QString& title, const QString& text, const QStringList& labels,
                       int rejectIndex) = 0;
};
int choice(const QString& title, const QString& text, const QStringList& labels,
           int rejectIndex);
}  // namespace prompt

// ---- A pick from a list whose items are found as they are needed (the
// names of the structures of a long file): the list shows what has been
// found and asks for more as the user scrolls or goes further. Handlers that
// do not offer it are given the whole list (every item found first), as is
// the standard-error fallback.
class Progress;
namespace prompt {
class ItemSource {
public:
    virtual ~ItemSource() = default;
    // The items found so far.
    virtual int rows() const = 0;
    // Whether every item has been found (rows() is then the count).
    virtual bool complete() const = 0;
    // The count when it is known before every item is found; -1 otherwise.
    virtual int expected() const { return complete() ? rows() : -1; }
    // Finds items until at least `upto` are known or the list ends, telling
    // `progress` (when given) of a long search and stopping early when it
    // asks; returns rows().
    virtual int fetch(int upto, Progress* progress) = 0;
    // Item `row` of the rows found.
    virtual QString item(int row) const = 0;
};
class SourceHandler {
public:
    virtual ~SourceHandler() = default;
    virtual int chooseFrom(const QString& title, const QString& label, ItemSource& source,
                           int current) = 0;
};
// Returns the index of the item chosen, -1 when rejected.
int chooseFrom(const QString& title, const QString& label, ItemSource& source, int current = 0);
}  // namespace prompt
