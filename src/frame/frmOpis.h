#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "forms/DateField.h"
#include "forms/WindowRegistry.h"
#include "state/State.h"

// The job header dialog. It takes the header from the six header values of the program
// state (gStanciaName, gAgregatName, gTypeName, gMenName, gDate, gRemark) and hands it
// back in them; gRemark == "" afterwards means cancelled. On OK every name that is not
// yet in its reference book is added there, so callers find its code at once.
class frmOpis : public forms::Form<frmOpis, QDialog> {
    Q_OBJECT
public:
    explicit frmOpis(QWidget* owner = nullptr);

    // Shows the dialog modal over `owner` (may be null); true when it ended with OK.
    static bool Ask(QWidget* owner);

    // The header of the open job, edited from the main window: on OK the main window's
    // status bar shows the new header, the job's row is written and an open shaft line
    // and diagram are redrawn (commands "DrawShaftLine", "DrawDiagram"). While the
    // balancing forecast holds gKey at 0 the job's own row is the one written. True on OK.
    static bool EditOpenJob(QWidget* owner);

    QComboBox* dbcStancia;
    QComboBox* dbcAgregat;
    QComboBox* dbcType;
    QComboBox* dbcMen;
    forms::DateField* dtpRemDate;
    QLineEdit* txtRem;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void cmdOK_Click();
    bool takeRequired();
    bool takeDate();
    bool cutLongTexts();
    static void fillNames(QComboBox* combo, const QString& table);
};
