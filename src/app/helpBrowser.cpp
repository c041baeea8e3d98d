/*
 * Shows HTML help pages in a window of its own, with the text browser's history behind Home and
 * Back and a title that follows the page.
 */
#include "app/helpBrowser.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpBrowser::HelpBrowser(const QString& path, const QString& page, QWidget* parent)
    : QWidget(parent)
{
    // Closing deletes the object, so it has to be created with new, as showPage() does.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_GroupLeader);

    textBrowser = new QTextBrowser(this);
    homeButton = new QPushButton(tr("Home"), this);
    backButton = new QPushButton(tr("Back"), this);
    closeButton = new QPushButton(tr("Close"), this);

    auto* row = new QHBoxLayout;
    row->addWidget(homeButton);
    row->addWidget(backButton);
    row->addStretch();
    row->addWidget(closeButton);
    auto* top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addWidget(textBrowser);

    connect(homeButton, &QPushButton::clicked, textBrowser, &QTextBrowser::home);
    connect(backButton, &QPushButton::clicked, textBrowser, &QTextBrowser::backward);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Connected before the first page is loaded, so that each change of page renames the window.
    connect(textBrowser, &QTextBrowser::sourceChanged, this, &HelpBrowser::updateWindowTitle);

    // The search paths are set before setSource(), which needs them to find a page given by its
    // bare name.
    textBrowser->setSearchPaths({path, QStringLiteral(":/images")});
    textBrowser->setSource(QUrl(page));
    updateWindowTitle();
}

HelpBrowser* HelpBrowser::showPage(const QString& page)
{
    const QString path = QCoreApplication::applicationDirPath() + "/doc";
    auto* browser = new HelpBrowser(path, page);
    browser->resize(500, 400);
    browser->show();
    return browser;
}

void HelpBrowser::updateWindowTitle()
{
    setWindowTitle(tr("Help: %1").arg(textBrowser->documentTitle()));
}
