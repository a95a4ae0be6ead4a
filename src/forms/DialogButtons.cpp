#include "forms/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace forms {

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
