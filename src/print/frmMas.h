#pragma once

// "Масштаб": how the vector diagram is scaled on paper, automatically (fitted to the
// sheet, the scale that results printed in the legend) or by hand in thousandths of a
// millimetre of paper per amplitude unit, 0,001 to 100. Modal over the print preview, docked
// at its upper right; every change redraws the preview's sheet. The mode and value are
// gMasMode and gMasValue, kept until the program ends, never saved.

#include <QDialog>

#include "forms/WindowRegistry.h"

class QFrame;
class QLabel;
class QRadioButton;
class QScrollBar;
class frmViewPrint;

class frmMas : public forms::Form<frmMas, QDialog> {
    Q_OBJECT
public:
    explicit frmMas(frmViewPrint* owner);

    static void ShowModal(frmViewPrint* owner);

    void optMas_Click(int Index);
    void vscEd_Change();

    QRadioButton* optMas[2];
    QFrame* Frame1;
    QLabel* lblEdI;
    QLabel* lblEd;
    QLabel* lblEdM;  // "мм" after the value
    QScrollBar* vscEd;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void Form_Resize();
    void showValue();
    void enableValue(bool on);
    void setBold(int Index);
    void redraw();

    frmViewPrint* owner_;
    bool docked_ = false;
};
