#pragma once

// What the Service menu's small tool windows share: a fixed-size window of its own
// (no minimise or maximise button) and numeric input boxes that take digits and
// the decimal comma only and select their whole text on receiving the focus.

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace tables {

// Title bar with the close box only; the size follows the layout and cannot be
// changed. The main window becomes the owner when the window is shown.
void MakeFixedToolWindow(QWidget* window);

// Selects the box's whole text whenever it receives the focus (also by a click).
void SelectAllOnFocus(QLineEdit* box);

// A numeric input box: objectName `name`, tooltip `tip`, the key filter of numeric
// boxes, whole text selected on focus.
QLineEdit* NumberBox(QWidget* parent, const QString& name, const QString& tip = {});

// A label that shows a computed value in a sunken cell, as a read-only box would.
QLabel* ResultLabel(QWidget* parent, const QString& name, const QString& tip = {});

}  // namespace tables
