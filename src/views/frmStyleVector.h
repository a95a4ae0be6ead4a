#pragma once

// "Тип линии": edits one line's colour, style code (1…5) and width (1…5) in the
// current-line-style record gLineColor, gLineStyle, gLineWidth. Every change is in the
// record at once; closing the dialog in any way keeps it. A width above 1 draws solid,
// so the style choice is disabled then (the chosen style is kept).
//
//     gLineColor = c; gLineStyle = s; gLineWidth = w;
//     frmStyleVector::ShowModal();
//     c = gLineColor; s = gLineStyle; w = gLineWidth;

#include <QDialog>
#include <array>

#include "forms/WindowRegistry.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace views {
class LineSample;
}

class frmStyleVector : public forms::Form<frmStyleVector, QDialog> {
    Q_OBJECT
public:
    frmStyleVector();
    static void ShowModal(QWidget* owner = nullptr);

    std::array<QRadioButton*, 6> optStyle{};        // 1…5
    std::array<views::LineSample*, 6> LineVector{};  // 1…5, a click selects the style
    QPushButton* cmdColor;
    QSpinBox* udWidth;
    QLabel* lblWidth;
    QPushButton* cmdOK;

private:
    void SetColorLine();
    void udWidth_Change(int value);
    void cmdColor_Click();
};
