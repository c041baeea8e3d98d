#pragma once
// Tool-dock pages share one dock as wide as the widest page, beside a view
// of fixed minimum width. A page whose push buttons and lists would widen the
// dock lets them take the width the dock gives (their full text stays in the tooltip).

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

inline void let_buttons_narrow(QWidget* page)
{
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!qobject_cast<QPushButton*>(w) && !qobject_cast<QComboBox*>(w))
            continue;
        QSizePolicy p = w->sizePolicy();
        p.setHorizontalPolicy(QSizePolicy::Ignored);
        w->setSizePolicy(p);
        if (auto* b = qobject_cast<QPushButton*>(w))
            b->setToolTip(b->text());
    }
}
