#pragma once

// Message and input boxes with the old runtime's flags and result codes. Both go
// through the one UserInteraction seam, so a test answers them without a dialog.

#include <QList>
#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

namespace forms {

// Button sets (the low three bits of the flags).
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
// Icons.
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
// Default button.
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;

// Results.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// Shows a message box and returns the result code of the button pressed. An empty
// title gives the application's name, as the old runtime did. Line breaks may be
// written "\r\n".
int MsgBox(const QString& prompt, int flags = vbOKOnly, const QString& title = {});

// Asks for a line of text; returns it untrimmed, or "" on Cancel (trimming is the
// caller's rule).
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});

// The buttons of a flag set, left to right, as result codes ({vbYes, vbNo} for vbYesNo).
// An unknown set counts as vbOKOnly.
QList<int> messageBoxButtons(int flags);
// The result code of the default button (vbDefaultButton2/3 past the end fall back
// to the first button).
int defaultMessageResult(int flags);
// The Russian caption of a result code's button ("Да" for vbYes).
QString buttonText(int result);

// The Qt box for the flags, not yet shown; each button carries its result code.
std::unique_ptr<QMessageBox> createMessageBox(const QString& prompt, int flags,
                                              const QString& title, QWidget* parent);
// The result code of the button that closed the box; Escape and the close box give
// the escape button's code.
int messageBoxResult(const QMessageBox& box);

}  // namespace forms
