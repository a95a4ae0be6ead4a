#pragma once

#include <QWidget>
#include <vector>

#include "calc/Prognoz.h"
#include "forms/WindowRegistry.h"
#include "state/State.h"

class QLabel;
class QSlider;
class QSpinBox;

// The balancing forecast's weights: for each of the job's weights (plane chosen with
// the selector) a mass and an angle set with two sliders. Opening the window starts
// the forecast, every slider step rewrites the scratch weights and the predicted runs
// that all open windows show, and closing it brings the job back. A job without a
// weight or with fewer than two runs opens the window without a forecast.
class frmViewGruz : public forms::Form<frmViewGruz> {
    Q_OBJECT
public:
    frmViewGruz();

    // Opens the window, owned by the main window, at the right edge of the screen
    // below the diagram's usual place, or brings the open one to the front.
    static frmViewGruz* ShowTool();

    // Shows the weight of the plane chosen by udPlosk.
    void OutValue();
    // Writes every weight into its scratch row and predicts the runs again; says
    // "Ошибка поиска данных" when a scratch weight is gone.
    void AccountPrognoz();

    QSlider* sldMassa;
    QSlider* sldF;
    QSpinBox* udPlosk;
    QLabel* lblMassa;
    QLabel* lblF;
    QLabel* lblPlosk;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void sldMassa_Change(int value);
    void sldF_Change(int value);

    std::vector<calc::PrognozWeight> weights_;
    bool directionsOff_ = false;
};
