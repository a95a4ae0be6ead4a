#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "forms/WindowRegistry.h"
#include "state/JobOps.h"

// Manual entry of a sensitivity coefficient set taken from elsewhere: each saved set
// becomes a small carrier job of its own (description "Ручной ввод КБЧ") with one hand
// row, shown by the extended view of the sensitivity table. Opens empty (gChuvEdit
// false) or filled from the extended view's current row (true); saving always adds a
// new set.
class frmEditDataChuv : public forms::Form<frmEditDataChuv, QWidget> {
    Q_OBJECT
public:
    frmEditDataChuv();

    // Brings the open window to the front, or loads it in the mode of gChuvEdit and
    // shows it (asking for the description at once when adding).
    static frmEditDataChuv* Show();

    void PrintInfo();
    void cmdEdit_Click();
    void cmdRecord_Click();

    std::array<QLineEdit*, 9> txtPodsch{}, txtA{}, txtF{};  // 1..8
    QLineEdit* txtPloskost;
    QComboBox* cmbDirection;
    QLabel* lblInfo;
    QPushButton *cmdEdit, *cmdRecord, *cmdClose;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fillFromSensitivityRow();
    void clearForNextSet();
    // False, with the message and the focus on the field, when a value does not fit it.
    bool fitsItsField();
    frame::JobHeader info_;
};
