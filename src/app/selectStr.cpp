/*
 * Two dialogs list the structures of a file, one as a modal picker and one as a live browser. The
 * picker's view reads through a list model that shows a growing prefix of an item source;
 * scrolling, going to a number and going to the last structure all end in the model's one fetch
 * routine, whose signal refreshes the count line. Explicit jumps run that fetch under a
 * cancellable progress window, while scrolling runs it without one. Closing the picker records the
 * choice as a row from 0 and hands it to the hub as a number from 1. The browser takes its rows
 * whole from the hub and reads a structure into the atom store at each row change.
 */
#include "app/selectStr.h"

#include "formats/files.h"
#include "model/atom.h"
#include "model/progress.h"
#include "view/ui/glwidget.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// The items of a list given whole.
class ListSource : public prompt::ItemSource {
public:
    explicit ListSource(QStringList items) : items(std::move(items)) {}
    int rows() const override { return items.size(); }
    bool complete() const override { return true; }
    // Both arguments go unused: the names are all present from the start, so the first fetch
    // already shows the whole list, even beyond one batch.
    int fetch(int, Progress*) override { return rows(); }
    QString item(int row) const override { return items.value(row); }

private:
    QStringList items;
};

// The progress window of a long search for more rows; it shows itself once
// the search has taken half a second, and its Cancel button stops the
// search at the rows found.
class SearchProgress : public Progress {
public:
    // The range 0 to 0 makes the bar a busy indicator, which needs no total.
    explicit SearchProgress(QWidget* parent)
        : dlg(QObject::tr("Listing the structures..."), QObject::tr("Cancel"), 0, 0, parent)
    {
        dlg.setWindowTitle(QObject::tr("Select Structure"));
        dlg.setWindowModality(Qt::WindowModal);
        dlg.reset();  // shown by yield, not by the dialog's own timer
        clock.start();
    }
    void text(const QString& line) override { dlg.setLabelText(line); }
    void yield() override
    {
        // Cancel hides the dialog, so without the wasCanceled() test the next yield would show it
        // again.
        if (!dlg.isVisible() && !dlg.wasCanceled() && clock.elapsed() >= 500)
            dlg.show();
        // A click on Cancel is delivered here; a search that never yields could not be stopped.
        QCoreApplication::processEvents();
    }
    bool stop_requested() override { return dlg.wasCanceled(); }

private:
    QProgressDialog dlg;
    QElapsedTimer clock;
};

}  // namespace

SourceListModel::SourceListModel(prompt::ItemSource& source, QObject* parent)
    : QAbstractListModel(parent), source(source)
{
}

int SourceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shown;
}

QVariant SourceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= shown ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return source.item(index.row());
}

bool SourceListModel::canFetchMore(const QModelIndex& parent) const
{
    // An incomplete source counts as having more even when it holds no unseen row, because only a
    // fetch can tell. A complete one still has more while some of its rows are not shown.
    return !parent.isValid() && (!source.complete() || source.rows() > shown);
}

void SourceListModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        fetch_to(shown + kBatch, nullptr);
}

// Shows whatever the source holds after the fetch, which can be fewer or more rows than asked.
// With 100 shown, upto 200 and a source that ends at 150, rows 100 to 149 are inserted and 150 is
// returned.
int SourceListModel::fetch_to(int upto, Progress* progress)
{
    if (shown < upto)
        source.fetch(upto, progress);
    const int now = source.rows();
    if (now > shown) {
        // The view must hear of the new range before rowCount() changes, so shown is raised only
        // between the begin and end calls.
        beginInsertRows(QModelIndex(), shown, now - 1);
        shown = now;
        endInsertRows();
    }
    // Emitted even when no row was added: the source may just have turned complete, which changes
    // the wording of the count line.
    emit rows_listed();
    return shown;
}

SelectStrDialog::SelectStrDialog(const QStringList& names, Finfo* hub, QWidget* parent)
    : QDialog(parent), ownSource(std::make_unique<ListSource>(names)), files(hub)
{
    build(*ownSource);
}

SelectStrDialog::SelectStrDialog(prompt::ItemSource& source, Finfo* hub, QWidget* parent)
    : QDialog(parent), files(hub)
{
    build(source);
}

SelectStrDialog::~SelectStrDialog() = default;

void SelectStrDialog::build(prompt::ItemSource& source)
{
    id = -1;
    model = new SourceListModel(source, this);
    listView = new QListView(this);
    listView->setUniformItemSizes(true);
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView->setModel(model);
    countLabel = new QLabel(this);
    numberEdit = new QLineEdit(this);
    // The validator still lets an empty field or a 0 stand as unfinished input; toInt() then gives
    // 0, which go_to refuses.
    numberEdit->setValidator(new QIntValidator(1, std::numeric_limits<int>::max(), numberEdit));
    numberEdit->setPlaceholderText(tr("Structure number"));
    goButton = new QPushButton(tr("Go To"), this);
    lastButton = new QPushButton(tr("Last"), this);
    // Return in the number field goes to the number, never closes the picker.
    goButton->setAutoDefault(false);
    lastButton->setAutoDefault(false);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(listView, &QListView::doubleClicked, this, &QDialog::accept);
    connect(goButton, &QPushButton::clicked, this, [this] { go_to(numberEdit->text().toInt()); });
    connect(lastButton, &QPushButton::clicked, this, &SelectStrDialog::go_to_last);
    connect(model, &SourceListModel::rows_listed, this, &SelectStrDialog::show_count);
    auto* go = new QHBoxLayout;
    go->addWidget(numberEdit);
    go->addWidget(goButton);
    go->addWidget(lastButton);
    auto* box = new QVBoxLayout(this);
    box->addWidget(listView);
    box->addWidget(countLabel);
    box->addLayout(go);
    box->addWidget(buttonBox);
    setWindowTitle(tr("Select Structure"));
    list_to(SourceListModel::kBatch);
    // An empty, complete source makes list_to return without a fetch, so no signal comes and the
    // count line must be filled here.
    show_count();
}

int SelectStrDialog::rows_listed() const { return model->rowCount(); }

QString SelectStrDialog::count_text() const { return countLabel->text(); }

void SelectStrDialog::show_count()
{
    const int rows = model->rowCount();
    if (model->complete())
        countLabel->setText(rows == 1 ? tr("1 structure") : tr("%1 structures").arg(rows));
    else if (model->expected() >= 0)
        countLabel->setText(tr("Structures 1-%1 of %2").arg(rows).arg(model->expected()));
    else
        countLabel->setText(tr("Structures 1-%1 of more").arg(rows));
}

int SelectStrDialog::list_to(int upto)
{
    if (model->rowCount() >= upto || !model->canFetchMore(QModelIndex()))
        return model->rowCount();
    // During construction the dialog is not yet visible, so the progress window is attached to the
    // parent instead.
    SearchProgress progress(isVisible() ? this : parentWidget());
    return model->fetch_to(upto, &progress);
}

bool SelectStrDialog::go_to(int number)
{
    if (number < 1)
        return false;
    // Too few rows means that the source ended or the search was stopped; the rows found on the
    // way stay listed.
    if (list_to(number) < number) {
        QApplication::beep();
        return false;
    }
    set_current_row(number - 1);
    listView->scrollTo(listView->currentIndex(), QAbstractItemView::PositionAtCenter);
    return true;
}

void SelectStrDialog::go_to_last()
{
    const int rows = list_to(std::numeric_limits<int>::max());
    // After a stopped search the source is still incomplete and the last row shown is not the last
    // structure, so the current row stays.
    if (model->complete() && rows > 0)
        go_to(rows);
}

void SelectStrDialog::keyPressEvent(QKeyEvent* event)
{
    // The key is consumed here because QDialog would otherwise press the default button and close
    // the picker.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        focusWidget() == numberEdit) {
        go_to(numberEdit->text().toInt());
        return;
    }
    QDialog::keyPressEvent(event);
}

void SelectStrDialog::set_current_row(int row)
{
    if (row >= 0 && row < model->rowCount())
        listView->setCurrentIndex(model->index(row));
}

// Accept and reject both pass through here. The choice is first cleared, giving the hub 0 for
// none, so a cancelled picker leaves no earlier selection behind. On accept, row 4 is stored as id
// 4 and given to the hub as 5; with no current row the id stays -1.
void SelectStrDialog::done(int result)
{
    id = -1;
    if (files)
        files->set_selectedstr(id + 1);
    if (result == QDialog::Accepted) {
        const QModelIndex current = listView->currentIndex();
        id = current.isValid() ? current.row() : -1;
        if (files)
            files->set_selectedstr(id + 1);
    }
    QDialog::done(result);
}

// The store, hub and view are used without a null check, so all three must exist and outlive the
// browser's use of them.
dlgMultiStr::dlgMultiStr(QWidget* parent, Atom* store, Finfo* hub, GLWidget* view)
    : QDialog(parent), atom(store), finfo(hub), glwidget(view)
{
    closeButton = new QPushButton(tr("Close"), this);
    list = new QListWidget(this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(list);
    box->addWidget(closeButton);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    list->clear();
    list->addItems(finfo->structure_rows());
    // Connected after filling, so that filling reads nothing.
    connect(list, &QListWidget::currentRowChanged, this, &dlgMultiStr::read_structure);
}

void dlgMultiStr::read_structure(int row)
{
    // Qt reports row -1 when the list has no current item.
    if (row < 0)
        return;
    // The store is initialised before the read, and the signal comes last, so its receivers find
    // the new structure in place. Row 0 reads structure 1.
    atom->init();
    finfo->readfile(row + 1);
    glwidget->update();
    emit structure_read();
}
