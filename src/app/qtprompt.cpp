#include "app/qtprompt.h"

#include "app/selectStr.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace {

QMessageBox::Icon toIcon(prompt::Icon icon)
{
    switch (icon) {
    case prompt::Icon::Information: return QMessageBox::Information;
    case prompt::Icon::Warning: return QMessageBox::Warning;
    case prompt::Icon::Critical: return QMessageBox::Critical;
    case prompt::Icon::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

// The window the boxes belong to: the active one, so that they stay on top.
QWidget* owner() { return QApplication::activeWindow(); }

int box(QMessageBox::Icon icon, const QString& title, const QString& text, int buttons,
        int defaultButton)
{
    QMessageBox mb(icon, title, text, QMessageBox::StandardButtons(buttons), owner());
    if (defaultButton != prompt::NoButton)
        mb.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    return mb.exec();
}

prompt::FileChoice fileDialog(QFileDialog::AcceptMode mode, const QString& title,
                              const QString& dir, const QStringList& filters,
                              const QString& selectedFilter)
{
    QFileDialog dlg(owner(), title, dir);
    dlg.setAcceptMode(mode);
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                    : QFileDialog::AnyFile);
    if (mode == QFileDialog::AcceptSave)
        dlg.setOption(QFileDialog::DontConfirmOverwrite);  // the caller asks itself
    dlg.setNameFilters(filters);
    if (!selectedFilter.isEmpty())
        dlg.selectNameFilter(selectedFilter);
    prompt::FileChoice c;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return c;
    c.accepted = true;
    c.name = dlg.selectedFiles().first();
    c.filter = dlg.selectedNameFilter();
    return c;
}

}  // namespace

int QtPrompt::message(prompt::Icon icon, const QString& title, const QString& text, int buttons,
                      int defaultButton)
{
    return box(toIcon(icon), title, text, buttons, defaultButton);
}

int QtPrompt::question(const QString& title, const QString& text, int buttons, int defaultButton)
{
    return box(QMessageBox::Question, title, text, buttons, defaultButton);
}

prompt::FileChoice QtPrompt::openFile(const QString& title, const QString& dir,
                                      const QStringList& filters, const QString& selectedFilter)
{
    return fileDialog(QFileDialog::AcceptOpen, title, dir, filters, selectedFilter);
}

prompt::FileChoice QtPrompt::saveFile(const QString& title, const QString& dir,
                                      const QStringList& filters, const QString& selectedFilter)
{
    return fileDialog(QFileDialog::AcceptSave, title, dir, filters, selectedFilter);
}

namespace {
template <class Items>
int pick(const QString& title, Items& items, int current)
{
    SelectStrDialog dlg(items, nullptr, nullptr);
    if (!title.isEmpty())
        dlg.setWindowTitle(title);
    dlg.set_current_row(current);
    if (dlg.exec() != QDialog::Accepted)
        return -1;
    return dlg.get_id();
}
}  // namespace

int QtPrompt::chooseItem(const QString& title, const QString& label, const QStringList& items,
                         int current)
{
    (void)label;
    return pick(title, items, current);
}

int QtPrompt::chooseFrom(const QString& title, const QString& label, prompt::ItemSource& source,
                         int current)
{
    (void)label;
    return pick(title, source, current);
}

int QtPrompt::choice(const QString& title, const QString& text, const QStringList& labels,
                     int rejectIndex)
{
    // No parent and, as the program's own questions have it, the title the
    // caller gives (often none).
    QMessageBox mb;
    mb.setWindowTitle(title);
    mb.setText(text);
    std::vector<QAbstractButton*> buttons;
    for (int i = 0; i < labels.size(); ++i)
        buttons.push_back(mb.addButton(labels[i], i == rejectIndex ? QMessageBox::RejectRole
                                                                   : QMessageBox::ActionRole));
    // Return, like Escape, gives the harmless answer: a question that keeps,
    // deletes or overwrites something is never answered by a stray key.
    if (rejectIndex >= 0 && rejectIndex < labels.size()) {
        mb.setEscapeButton(buttons[rejectIndex]);
        mb.setDefaultButton(static_cast<QPushButton*>(buttons[rejectIndex]));
    }
    mb.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (mb.clickedButton() == buttons[i])
            return static_cast<int>(i);
    return rejectIndex;
}
