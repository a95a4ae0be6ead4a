#include "forms/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace forms {

void MakeFixedDialog(QWidget* window) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    if (QLayout* l = window->layout()) {
        l->setSizeConstraint(QLayout::SetFixedSize);
        // Fixed before the window is first shown: a window manager reads the size limits
        // once, when it takes the window on.
        l->activate();
    }
}

QHBoxLayout* OkCancelRow(QWidget* owner, QPushButton*& cmdOK, QPushButton*& cmdCancel) {
    cmdOK = new QPushButton(QStringLiteral("ОК"), owner);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Отмена"), owner);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdOK);
    row->addWidget(cmdCancel);
    return row;
}

}  // namespace forms
