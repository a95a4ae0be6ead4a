#pragma once

// "Границы": the five limit circles of the open job. Every change goes at once into
// the program state and the job's record, and the diagram follows; there is nothing to
// cancel.

#include <QDialog>
#include <array>

#include "forms/WindowRegistry.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace views {
class LineSample;
}

class frmDiagramScale : public forms::Form<frmDiagramScale, QDialog> {
    Q_OBJECT
public:
    frmDiagramScale();
    static void ShowModal();

    // Writes the five circles into the job's record.
    void SaveData();

    std::array<QLineEdit*, 5> txtName{};           // circle c + 1
    std::array<QLineEdit*, 5> txtValue{};
    std::array<views::LineSample*, 5> linView{};   // a click opens "Тип линии"
    std::array<QCheckBox*, 5> chkView{};
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void txtName_Change(int c);
    void txtValue_Change(int c);
    void chkView_Click(int c);
    void lblViewLine_Click(int c);

    bool loading_ = false;
};
