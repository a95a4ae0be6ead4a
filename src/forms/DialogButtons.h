#pragma once

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace forms {

// The right-aligned "ОК"/"Отмена" pair a dialog closes with; OK is the default
// button. Both keep the names tests and the dialog's code find them by.
QHBoxLayout* OkCancelRow(QWidget* owner, QPushButton*& cmdOK, QPushButton*& cmdCancel);

}  // namespace forms
