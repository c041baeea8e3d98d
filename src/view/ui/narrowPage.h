#pragma once
// Tool-dock pages share one dock as wide as the widest page, beside a view
// of fixed minimum width. A page whose drop-down lists would widen the dock
// lets them take the width the dock gives (their entries open at full width).
// Push buttons keep their own width: a button narrower than its text cannot
// be found.

#include <QComboBox>
#include <QWidget>

inline void let_lists_narrow(QWidget* page)
{
    for (QComboBox* w : page->findChildren<QComboBox*>()) {
        QSizePolicy p = w->sizePolicy();
        p.setHorizontalPolicy(QSizePolicy::Ignored);
        w->setSizePolicy(p);
    }
}
