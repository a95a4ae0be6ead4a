#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <array>

#include "forms/WindowRegistry.h"

// "Настройка": the table, print and correlation options. Every click and every valid
// keystroke takes effect and is written to the settings at once; there is no OK or
// Cancel, only "Закрыть". Closing recomputes the open correlation table.
class frmSetup : public forms::Form<frmSetup, QDialog> {
    Q_OBJECT
public:
    explicit frmSetup(QWidget* owner = nullptr);

    // Shows the dialog modal over `owner` (may be null); returns when it closes.
    static void ShowModal(QWidget* owner);

    QTabWidget* tabSetup;
    std::array<QCheckBox*, 3> chkSet{};    // AutoN, SafeForm, SafeTable
    std::array<QCheckBox*, 5> chkPrint{};  // PrnVector … PrnSpica
    std::array<QLineEdit*, 6> txtKK{};     // KK, VarAo, VarFo, VarLF, VarHF, VarSp
    QPushButton* cmdClose;

    void chkSet_Click(int index);
    void chkPrint_Click(int index);
    void txtKK_Change(int index);

protected:
    void done(int result) override;
};
