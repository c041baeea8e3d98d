#pragma once
// The help window: the HTML pages in the "doc" folder beside the executable,
// with Home, Back and Close. Each window frees itself when it is closed.

#include <QWidget>

class QPushButton;
class QTextBrowser;

class HelpBrowser : public QWidget {
    Q_OBJECT

public:
    HelpBrowser(const QString& path, const QString& page, QWidget* parent = nullptr);

    // Opens a further window on `page` of the program's help folder; the
    // window is kept by nobody and lives until it is closed.
    static HelpBrowser* showPage(const QString& page);

    QTextBrowser* browser() const { return textBrowser; }
    QPushButton* home_button() const { return homeButton; }
    QPushButton* back_button() const { return backButton; }
    QPushButton* close_button() const { return closeButton; }

public slots:
    void updateWindowTitle();

private:
    QTextBrowser* textBrowser;
    QPushButton* homeButton;
    QPushButton* backButton;
    QPushButton* closeButton;
};
