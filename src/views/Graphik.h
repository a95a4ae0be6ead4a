#pragma once

// The chart per regime: one series per shown point, one category per shown run, the
// values of one of the job's tables (vectors' amplitudes, velocities, low- or
// high-frequency components) chosen by the setting "Graphik".
//
// CollectChartData reads what the chart shows; BuildChart makes a Qt chart of it;
// RenderChart draws the current chart into any painter at any size, with or without
// its legend, for the print preview and the printer.

#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QChart;
class QPainter;

namespace views {

struct ChartSeries {
    int point = 0;  // 1…8
    QString name;
    int red = 0, green = 0, blue = 0;
    int style = 1;  // line-style code 1…5
    int width = 1;
    std::vector<std::optional<double>> values;  // one per category; empty field: none
};

struct ChartData {
    QString title;
    QStringList categories;  // the shown runs' numbers
    std::vector<ChartSeries> series;
    bool hasRows = false;    // false: the source table is empty ("Нет данных")
};

// The source 1…4 stored in the setting (1 when it holds anything else).
int GraphikSource();
// The table title of a source: the caption of the table it draws.
QString GraphikTitle(int source);

ChartData CollectChartData(int source);
// A chart of the data, legend shown or not; the caller owns it.
QChart* BuildChart(const ChartData& data, bool legend);
// The run numbers under a chart `width` pixels wide: every
// one where they all fit whole, else every k-th, never cut to "…".
void FitRunLabels(QChart* chart, const ChartData& data, double width);
// The chart of the current data (setting and open job) drawn into `target`.
void RenderChart(QPainter& painter, const QRectF& target, bool legend);

}  // namespace views
