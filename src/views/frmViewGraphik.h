#pragma once

// "График": the chart per regime of the open job in an MDI child. The chart `MSChart1`
// is hidden while the chosen table has no rows; the window then reads "Нет данных".
// The right button on the window or the chart opens the main window's mnuGraphiks.

#include <QWidget>

#include "forms/WindowRegistry.h"
#include "shell/ChildWindow.h"
#include "state/Follow.h"
#include "state/State.h"
#include "views/Graphik.h"

class QChartView;

class frmViewGraphik : public forms::Form<frmViewGraphik, QWidget>, public shell::ChildWindow {
    Q_OBJECT
public:
    frmViewGraphik();

    // Rebuilds the chart from the chosen table.
    void AddData();
    // The chart as shown (legend hidden) goes to the clipboard.
    bool CopyPicture() override;
    Sheet PrintSheet() const override { return state::kViewGraphik.sheet; }

    QChartView* MSChart1;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Follow(const frame::Announcement& a);
    void popupMenu(QPoint global);
    views::ChartData data_;  // what the chart shows
    frame::Following following_{[this](const frame::Announcement& a) { Follow(a); }};
};
