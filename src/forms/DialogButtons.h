#pragma once

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace forms {

// A fixed dialog: a title bar with the close box only (no minimise or maximise
// button), its size the one its layout asks for, not changed by the user.
void MakeFixedDialog(QWidget* window);

// The right-aligned "ОК"/"Отмена" pair a dialog closes with; OK is the default
// button. Both keep the names tests and the dialog's code find them by.
QHBoxLayout* OkCancelRow(QWidget* owner, QPushButton*& cmdOK, QPushButton*& cmdCancel);

}  // namespace forms
