#pragma once

#include <QDialog>
#include <array>

#include "forms/WindowRegistry.h"
#include "state/State.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The converter of one vibration reading at a frequency between displacement,
// velocity and acceleration and between peak-to-peak, RMS and peak. Every change of
// an input recomputes the result; nothing is kept when the window closes.
class frmServisTranslation : public forms::Form<frmServisTranslation, QDialog> {
    Q_OBJECT
public:
    frmServisTranslation();

    // Recomputes and shows the result (empty while an input is missing or too small).
    void Account();
    // `value` restated from the form chosen in cmbPredIn to the one in cmbPredOut.
    double AccountPred(double value) const;

    std::array<QLineEdit*, 2> txtIn{};  // 0 the value, 1 the frequency in hertz
    QComboBox* cmbIn;
    QComboBox* cmbPredIn;
    QComboBox* cmbOut;
    QComboBox* cmbPredOut;
    QLabel* lblOut;
};
