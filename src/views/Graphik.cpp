/*
 * Turns the selected table into a QChart in steps: CollectChartData copies values from cloned
 * recordsets into a plain ChartData, BuildChart makes series and axes from that copy, and
 * FitRunLabels may swap the horizontal axis for a sparser one. They share one convention: a run's
 * horizontal position is its index in categories, and the same index finds its value in each
 * series. FitRunLabels therefore needs a chart that BuildChart made from the same data.
 * RenderChart goes through the whole chain on each call, so it keeps no chart between calls.
 */
#include "views/Graphik.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "dao/Recordset.h"
#include "state/Settings.h"
#include "state/State.h"
#include "state/TableDescriptions.h"

namespace views {

namespace {

// Codes outside 2…5, 1 among them, give a solid line, so an unknown stored code still draws.
Qt::PenStyle penStyle(int code) {
    switch (code) {
        case 2:
            return Qt::DashLine;
        case 3:
            return Qt::DotLine;
        case 4:
            return Qt::DashDotLine;
        case 5:
            return Qt::DashDotDotLine;
        default:
            return Qt::SolidLine;
    }
}

}  // namespace

int GraphikSource() {
    const int s = settings::GetRange(settings::kConfig, "Graphik", 1, 1, 4);
    return s >= 1 && s <= 4 ? s : 1;
}

QString GraphikTitle(int source) { return state::ChartSource(source).caption; }

ChartData CollectChartData(int source) {
    ChartData data;
    data.title = GraphikTitle(source);
    RecordsetPtr* rowsPtr = state::ChartSource(source).rows;
    // With no source table or no vectors open, the result has only its title, and hasRows stays
    // false.
    if (!*rowsPtr || !rsVectors) return data;
    // Clones: the walk moves nobody's current row.
    const std::unique_ptr<dao::Recordset> rows = (*rowsPtr)->Clone();
    const std::unique_ptr<dao::Recordset> runs = rsVectors->Clone();
    rows->Requery();
    if (rows->RecordCount() == 0) return data;
    // Speaks of the table, not of the chart: it stays true even if every run is skipped below and
    // categories ends up empty.
    data.hasRows = true;

    // Source 1 reads the fields A1…A8, the others P1…P8.
    const QString field = source == 1 ? QStringLiteral("A%1") : QStringLiteral("P%1");
    for (int i = 1; i <= 8; ++i) {
        if (!gPointOn[i]) continue;
        ChartSeries s;
        s.point = i;
        s.name = gPointName[i];
        // Red is the lowest byte: 33023 (0x0080FF) gives red 255, green 128, blue 0. Unsigned, so
        // that a negative number cannot give negative remainders.
        const unsigned c = static_cast<unsigned>(gPointColor[i]);
        s.red = static_cast<int>(c % 256);
        s.green = static_cast<int>((c / 256) % 256);
        s.blue = static_cast<int>((c / 65536) % 256);
        s.style = gPointStyle[i];
        s.width = std::max(1, gPointWidth[i]);
        data.series.push_back(s);
    }
    // A row is either skipped before anything is appended or adds one category and one value to
    // every series; this keeps all the lists the same length.
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        const QVariant n = rows->Value("N");
        if (dao::IsNull(n)) continue;
        // A run that the vectors do not have is not shown.
        runs->FindFirst(QStringLiteral("N=?"), {n});
        if (runs->NoMatch()) continue;
        const QVariant view = runs->Value("View");
        if (dao::IsNull(view) || !view.toBool()) continue;
        data.categories << QString::number(n.toLongLong());
        for (ChartSeries& s : data.series) {
            const QString name = field.arg(s.point);
            // A field the table lacks counts as an empty one. The empty value is still stored, or
            // later values would slide onto the wrong run.
            const QVariant v = rows->HasField(name) ? rows->Value(name) : QVariant();
            s.values.push_back(dao::IsNull(v) ? std::nullopt : std::optional<double>(v.toDouble()));
        }
    }
    return data;
}

QChart* BuildChart(const ChartData& data, bool legend) {
    auto* chart = new QChart;
    // Axis numbers with the decimal comma, as everywhere else in the program.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    chart->setTitle(data.title);
    chart->legend()->setVisible(legend);
    chart->legend()->setAlignment(Qt::AlignRight);
    auto* x = new QBarCategoryAxis;
    x->append(data.categories);
    x->setTitleText(QStringLiteral("Режим"));
    auto* y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Starting both at 0 keeps the zero line in the range, whatever the values.
    double lo = 0, hi = 0;
    for (const ChartSeries& s : data.series) {
        auto* line = new QLineSeries;
        line->setName(s.name);
        QPen pen(QColor(s.red, s.green, s.blue));
        pen.setWidth(s.width);
        pen.setStyle(penStyle(s.style));
        line->setPen(pen);
        line->setPointsVisible(true);
        for (size_t r = 0; r < s.values.size(); ++r) {
            // A missing value adds no point, so the line joins its neighbours directly: 3, none, 5
            // gives the points (0, 3) and (2, 5).
            if (!s.values[r] || !std::isfinite(*s.values[r])) continue;
            line->append(static_cast<double>(r), *s.values[r]);
            lo = std::min(lo, *s.values[r]);
            hi = std::max(hi, *s.values[r]);
        }
        // The series has to be in the chart before an axis can be attached to it.
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
    // Leaves 5% above the highest value: 0…40 becomes 0…42 before rounding. With no values, or
    // only zeros, the range is 0…1, never an empty one.
    y->setRange(lo, hi > lo ? hi * 1.05 : lo + 1);
    y->applyNiceNumbers();
    return chart;
}

// Labels every step-th run. For 40 runs, a widest label of 14, a zero of 7 and a width of 400, the
// room is 340 and 40 × (28 + 14) / 340 = 4.9, so every fifth run is named.
void FitRunLabels(QChart* chart, const ChartData& data, double width) {
    const auto axes = chart->axes(Qt::Horizontal);
    const qsizetype n = data.categories.size();
    if (axes.isEmpty() || n < 2) return;
    QAbstractAxis* current = axes.front();
    const QFontMetricsF metrics(current->labelsFont());
    double widest = 0;
    for (const QString& c : data.categories) widest = std::max(widest, metrics.horizontalAdvance(c));
    // The plot takes most of the chart's width.
    const double room = std::max(1.0, width * 0.85);
    // A label is given only part of the room up to its neighbour: twice its width apart.
    const auto step = std::max<qsizetype>(
        1, static_cast<qsizetype>(
               std::ceil(n * (2 * widest + metrics.horizontalAdvance(u'0') * 2) / room)));
    // The axis the chart has is kept while its step is the one wanted.
    const QVariant had = chart->property("runLabelStep");
    // A chart without the property still has BuildChart's axis, which names every run: step 1.
    if ((had.isValid() ? had.toLongLong() : 1) == step) return;
    chart->setProperty("runLabelStep", static_cast<qlonglong>(step));
    QAbstractAxis* runs = nullptr;
    if (step <= 1) {
        auto* all = new QBarCategoryAxis;
        all->append(data.categories);
        runs = all;
    } else {
        auto* some = new QCategoryAxis;
        some->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // The same half-step margins as a bar category axis has, so the points stay in place when
        // the axes are swapped.
        some->setRange(-0.5, static_cast<double>(n) - 0.5);
        for (qsizetype r = 0; r < n; r += step)
            some->append(data.categories[r], static_cast<double>(r));
        runs = some;
    }
    runs->setTitleText(current->titleText());
    const auto series = chart->series();
    // Removing the axis hands it back to the caller, hence the delete, and detaches the series,
    // which must be attached again to the new one. Its title has to be copied before this.
    chart->removeAxis(current);
    delete current;
    chart->addAxis(runs, Qt::AlignBottom);
    for (QAbstractSeries* s : series) s->attachAxis(runs);
}

void RenderChart(QPainter& painter, const QRectF& target, bool legend) {
    const ChartData data = CollectChartData(GraphikSource());
    QGraphicsScene scene;
    QChart* chart = BuildChart(data, legend);
    FitRunLabels(chart, data, target.width());
    scene.addItem(chart);  // the scene owns it now
    chart->setGeometry(QRectF(QPointF(0, 0), target.size()));
    // Read back from the chart, which may refuse to go below its minimum size. When it has taken
    // the target's size, render has nothing to scale.
    scene.setSceneRect(chart->geometry());
    scene.render(&painter, target, scene.sceneRect());
}

}  // namespace views
