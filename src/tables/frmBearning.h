#pragma once

#include <QDialog>
#include <array>

#include "forms/WindowRegistry.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace forms {
class DataControl;
}

// The rolling-bearing catalogue: pick a bearing (from the list or by searching its
// designation), see its geometry and relative defect frequencies, and read the
// defect frequencies in hertz at the shaft speed typed in revolutions per minute or
// in hertz. The catalogue is only read. Escape closes the window, Enter reads the
// list again.
class frmBearning : public forms::Form<frmBearning, QDialog> {
    Q_OBJECT
public:
    frmBearning();

    // The four defect frequencies, then each one: relative frequency × hertz.
    void AccountDefectFreq();
    void AccountDefectFnk();
    void AccountDefectFvk();
    void AccountDefectFtk();
    void AccountDefectFsp();

    forms::DataControl* datData;
    QComboBox* DBCombo1;  // Name shown, Code as the item's data
    QLineEdit *txtDnk, *txtDvk, *txtNtk, *txtDtk, *txtUob;
    QLineEdit *txtFnk, *txtFvk, *txtFtk, *txtFsp;
    QLineEdit *txtFFnk, *txtFFvk, *txtFFtk, *txtFFsp;
    std::array<QRadioButton*, 2> optF{};
    std::array<QLineEdit*, 2> txtF{};  // 0 revolutions per minute, 1 hertz
    QPushButton* cmdFind;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* Image1;

private:
    void FillList();
    void DBCombo1_Change();
    void cmdFind_Click();
    void txtF_Change(int index);
    void optF_Click(int index);
    void AccountDefect(QLineEdit* relative, QLineEdit* result);

    // Set while the program writes one speed box from the other, so that the write
    // is not converted back into the box being typed into.
    bool convertingSpeed_ = false;
};
