#include "model/prompt.h"

#include <cstdio>
#include <limits>

namespace prompt {
namespace {
Handler* g_handler = nullptr;
unsigned long g_said = 0;  // messages and questions given so far

void tell(const char* kind, const QString& title, const QString& text)
{
    std::fprintf(stderr, "[%s] %s: %s\n", kind, title.toLocal8Bit().constData(),
                 text.toLocal8Bit().constData());
}
}  // namespace

void install(Handler* h) { g_handler = h; }
Handler* installed() { return g_handler; }

int rejectButton(int buttons)
{
    for (int b : {Cancel, No, Close, Abort, Ignore, Discard, Ok, Yes, Save, Open, Retry})
        if (buttons & b)
            return b;
    return NoButton;
}

unsigned long said() { return g_said; }

int message(Icon icon, const QString& title, const QString& text, int buttons, int defaultButton)
{
    ++g_said;
    if (g_handler)
        return g_handler->message(icon, title, text, buttons, defaultButton);
    tell("message", title, text);
    return defaultButton != NoButton ? defaultButton : rejectButton(buttons);
}

int question(const QString& title, const QString& text, int buttons, int defaultButton)
{
    ++g_said;
    if (g_handler)
        return g_handler->question(title, text, buttons, defaultButton);
    tell("question", title, text);
    return defaultButton != NoButton ? defaultButton : rejectButton(buttons);
}

FileChoice openFile(const QString& title, const QString& dir, const QStringList& filters,
                    const QString& selectedFilter)
{
    if (g_handler)
        return g_handler->openFile(title, dir, filters, selectedFilter);
    tell("open file", title, dir);
    return {};
}

FileChoice saveFile(const QString& title, const QString& dir, const QStringList& filters,
                    const QString& selectedFilter)
{
    if (g_handler)
        return g_handler->saveFile(title, dir, filters, selectedFilter);
    tell("save file", title, dir);
    return {};
}

int chooseItem(const QString& title, const QString& label, const QStringList& items, int current)
{
    if (g_handler)
        return g_handler->chooseItem(title, label, items, current);
    tell("choose", title, label);
    return -1;
}

}  // namespace prompt

namespace prompt {
int choice(const QString& title, const QString& text, const QStringList& labels, int rejectIndex)
{
    if (auto* h = dynamic_cast<LabelledHandler*>(g_handler))
        return h->choice(title, text, labels, rejectIndex);
    if (g_handler) {
        // A handler with standard buttons only: offer the labels as a list.
        const int i = g_handler->chooseItem(title, text, labels, rejectIndex);
        return i < 0 ? rejectIndex : i;
    }
    tell("choice", title, text);
    return rejectIndex;
}
}  // namespace prompt

namespace prompt {
int chooseFrom(const QString& title, const QString& label, ItemSource& source, int current)
{
    if (auto* h = dynamic_cast<SourceHandler*>(g_handler))
        return h->chooseFrom(title, label, source, current);
    // A handler that takes whole lists (or none): every item found first.
    source.fetch(std::numeric_limits<int>::max(), nullptr);
    QStringList items;
    for (int i = 0; i < source.rows(); ++i)
        items << source.item(i);
    return chooseItem(title, label, items, current);
}
}  // namespace prompt
