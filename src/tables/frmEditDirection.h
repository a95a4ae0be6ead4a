#pragma once

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "forms/WindowRegistry.h"

// "Изменение направления": moves every vector row of the open job from the current
// measurement direction to the one chosen, then makes that direction current. OK stays
// disabled until a direction is chosen.
class frmEditDirection : public forms::Form<frmEditDirection, QDialog> {
    Q_OBJECT
public:
    explicit frmEditDirection(QWidget* owner = nullptr);

    // Shows the dialog modal over `owner`; returns when it closes.
    static void ShowModal(QWidget* owner);

    // Moves the open job's vectors of the current direction to `direction` (1…6) and
    // switches the program to it. False, with nothing written, for another code or
    // while the balancing forecast runs.
    static bool MoveVectors(int direction);

    std::array<QRadioButton*, 7> optDirection{};  // 1..6
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    int Chosen() const { return chosen_; }

    void optDirection_Click(int index);
    void cmdOK_Click();

private:
    int chosen_ = 0;
};
