/*
 * Builds a modal dialog of six direction buttons and moves the open job's vectors from the current
 * direction to the chosen one. A click on a button stores its code and enables OK; OK passes that
 * code to the static MoveVectors, which rewrites the rows and then switches the main window.
 */
#include "tables/frmEditDirection.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "forms/DialogButtons.h"
#include "shell/CommandRegistry.h"
#include "shell/Windows.h"
#include "state/State.h"

frmEditDirection::frmEditDirection(QWidget* owner) : Form(nullptr, owner) {
    setObjectName(QStringLiteral("frmEditDirection"));
    setWindowTitle(QStringLiteral("Изменение направления"));
    setModal(true);

    auto* frame = new QGroupBox(QStringLiteral("Перенести векторы в направление"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* column = new QVBoxLayout(frame);
    // Button indexes are the direction codes themselves, so slot 0 of the array stays null.
    for (int i = 1; i <= 6; ++i) {
        optDirection[i] = new QRadioButton(gDirectionName[i], frame);
        optDirection[i]->setObjectName(QStringLiteral("optDirection%1").arg(i));
        column->addWidget(optDirection[i]);
        connect(optDirection[i], &QRadioButton::clicked, this, [this, i] { optDirection_Click(i); });
    }
    auto* buttons = forms::OkCancelRow(this, cmdOK, cmdCancel);
    // Nothing may be written until a direction is chosen.
    cmdOK->setEnabled(false);
    auto* top = new QVBoxLayout(this);
    top->addWidget(frame);
    top->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmEditDirection::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmEditDirection::ShowModal(QWidget* owner) {
    auto* d = new frmEditDirection(owner);
    d->exec();  // deletes the dialog as it closes
}

void frmEditDirection::optDirection_Click(int index) {
    chosen_ = index;
    cmdOK->setEnabled(true);
}

bool frmEditDirection::MoveVectors(int direction) {
    // Checked before any write: a code outside 1 to 6, a running forecast or no open database
    // leaves the rows alone.
    if (direction < 1 || direction > 6 || ForecastRunning() || !gDB) return false;
    // The values bind in order: new code, old code, job key. With gDirection 2 and direction 5,
    // the job's rows marked 2 become 5.
    gDB->Execute(QStringLiteral("UPDATE Vectors SET Direction=? WHERE Direction=? AND Key=?"),
                 {direction, gDirection, gKey});
    // Switched only after the update, whose WHERE needs gDirection to still hold the old code.
    if (shell::MainWindow* m = shell::Main()) m->SetDirection(direction);
    return true;
}

void frmEditDirection::cmdOK_Click() {
    if (chosen_ == 0) return;
    MoveVectors(chosen_);
    accept();
}
