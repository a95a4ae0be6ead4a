/*
 * Checks the way from stored measurements to a readable chart. CollectChartData() turns record
 * sets and the point globals into titles, run categories and series, BuildChart() makes a QChart
 * of them, FitRunLabels() thins the run numbers to a width, and RenderChart() paints onto any
 * painter. Tests that use the database put in rows and set the globals before collecting, while
 * the label test fills a ChartData by hand. The last test follows the same thinning in the real
 * window as it is resized.
 */
#include <QApplication>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <algorithm>

#include "DiagramFixture.h"
#include "state/Settings.h"
#include "views/Graphik.h"
#include "views/frmViewGraphik.h"

namespace {

class GraphikTest : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        // Opened before addSpeed() puts in any rows, and filtered to direction 1, the direction
        // addSpeed() writes. The tests count on rows added later being collected.
        rsSpeed = gDB->OpenRecordset(
            QStringLiteral("Select * From Speed WHERE Key=%1 AND Direction=1 Order By N").arg(gKey));
    }
    void addSpeed(int n, double p1, double p2) {
        gDB->Execute("INSERT INTO Speed (N, P1, P2, Direction, Key) VALUES (?, ?, ?, 1, ?)", {n, p1, p2, gKey});
    }
};

// A hidden point has no series and the next point's series moves up; a hidden run has
// no category, in every table.
TEST_F(GraphikTest, ShownPointsAndRunsOnly) {
    addRun(1, {{10, 0}, {20, 0}, {30, 0}});
    addRun(2, {{11, 0}, {21, 0}, {31, 0}}, false);
    addRun(3, {{12, 0}, {22, 0}, {32, 0}});
    addSpeed(1, 1.5, 2.5);
    addSpeed(2, 1.6, 2.6);
    addSpeed(3, 1.7, 2.7);
    addSpeed(4, 1.8, 2.8);  // a run the vectors do not have: not shown
    // Together with the next line this leaves points 1 and 3 shown. The arrays are indexed by
    // point number from 1.
    for (int i = 4; i <= 8; ++i) gPointOn[i] = false;
    gPointOn[2] = false;
    gPointName[1] = "ПП1";
    gPointName[3] = "ЗП3";

    const views::ChartData vectors = views::CollectChartData(1);
    EXPECT_EQ(vectors.title, "Таблица векторов");
    EXPECT_EQ(vectors.categories, QStringList({"1", "3"}));
    ASSERT_EQ(vectors.series.size(), 2u);
    EXPECT_EQ(vectors.series[0].name, "ПП1");
    EXPECT_EQ(vectors.series[1].name, "ЗП3");
    // Point 3 has 30, 31 and 32 in the three runs. Run 2 is hidden, so its 31 is dropped and the
    // values stay in line with the categories 1 and 3.
    EXPECT_EQ(vectors.series[1].values, (std::vector<std::optional<double>>{30.0, 32.0}));

    const views::ChartData speed = views::CollectChartData(2);
    EXPECT_EQ(speed.title, "Таблица скоростей");
    EXPECT_EQ(speed.categories, QStringList({"1", "3"}));
    ASSERT_EQ(speed.series.size(), 2u);
    // The runs shown are decided by the vectors table: 1.6 goes with hidden run 2, and run 4 is
    // not there at all.
    EXPECT_EQ(speed.series[0].values, (std::vector<std::optional<double>>{1.5, 1.7}));
    // Point 3 has no value in the velocities: empty cells.
    EXPECT_EQ(speed.series[1].values, (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));

    // The low-frequency table of the job is empty: "Нет данных".
    rsLowFreq = gDB->OpenRecordset(QStringLiteral("Select * From LowFreq WHERE Key=%1").arg(gKey));
    // An empty table is reported through hasRows, and its title is filled in all the same.
    EXPECT_FALSE(views::CollectChartData(3).hasRows);
    EXPECT_EQ(views::CollectChartData(3).title, "Таблица НЧ");
}

// The colour holds red in its lowest byte: 0x8080FF gives red 0xFF = 255, then green 0x80 = 128
// and blue 0x80 = 128.
struct ColourCase {
    int bgr;
    int red, green, blue;
};

class GraphikColour : public GraphikTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(GraphikColour, SeriesPenFromTheBytes) {
    addRun(1, {{10, 0}});
    gPointColor[1] = GetParam().bgr;
    gPointStyle[1] = 2;
    gPointWidth[1] = 3;
    const views::ChartData d = views::CollectChartData(1);
    // An assertion, because the lines below index the first series.
    ASSERT_FALSE(d.series.empty());
    EXPECT_EQ(d.series[0].red, GetParam().red);
    EXPECT_EQ(d.series[0].green, GetParam().green);
    EXPECT_EQ(d.series[0].blue, GetParam().blue);
    // No view takes this chart over, so the test owns it and has to delete it.
    std::unique_ptr<QChart> chart(views::BuildChart(d, true));
    const auto* line = qobject_cast<QLineSeries*>(chart->series().front());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->pen().color(), QColor(GetParam().red, GetParam().green, GetParam().blue));
    EXPECT_EQ(line->pen().style(), Qt::DashLine);
    EXPECT_EQ(line->pen().width(), 3);
    EXPECT_TRUE(chart->legend()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Colours, GraphikColour,
                         ::testing::Values(ColourCase{0x8080FF, 255, 128, 128}, ColourCase{0xFF, 255, 0, 0},
                                           ColourCase{0xFF0000, 0, 0, 255}));

TEST_F(GraphikTest, SourceFollowsTheSettingAndRendersAnywhere) {
    addRun(1, {{10, 0}});
    addRun(2, {{20, 0}});
    settings::SaveSetting(settings::kConfig, "Graphik", "2");
    EXPECT_EQ(views::GraphikSource(), 2);
    // A number that names no table falls back to 1, the vectors.
    settings::SaveSetting(settings::kConfig, "Graphik", "9");
    EXPECT_EQ(views::GraphikSource(), 1);
    // RenderChart() is given no data, so the setting is put back to the table that the two runs
    // were added to.
    settings::SaveSetting(settings::kConfig, "Graphik", "1");

    QImage page(800, 500, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    views::RenderChart(p, QRectF(100, 50, 600, 400), true);
    // Painting has to be finished before the image's pixels are read.
    p.end();
    // Every second pixel each way is looked at, 100,000 of the page's 400,000. More than 200 that
    // are not white mean a chart was drawn, whatever the fonts.
    int drawn = 0;
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2)
            if (page.pixelColor(x, y) != QColor(Qt::white)) ++drawn;
    EXPECT_GT(drawn, 200);
    // The target starts at 100,50, so this point must keep the white of the page.
    EXPECT_EQ(page.pixelColor(20, 20), QColor(Qt::white)) << "outside the target";
}

}  // namespace

namespace {

// The run numbers under the chart are read whole at any width: every one where they
// fit, else every k-th, never all of them cut to "…".
TEST(GraphikRunLabels, ReadableAtAnyWidth) {
    for (const int runs : {8, 30, 300}) {
        views::ChartData data;
        data.hasRows = true;
        views::ChartSeries s;
        s.name = "Подшипник №1";
        for (int r = 1; r <= runs; ++r) {
            data.categories << QString::number(r);
            s.values.push_back(40.0 + r % 20);
        }
        data.series.push_back(s);
        for (const int width : {400, 560, 1600}) {
            // The view takes ownership of the chart, so nothing is deleted by hand here.
            QChartView view(views::BuildChart(data, false));
            view.resize(width, 400);
            views::FitRunLabels(view.chart(), data, width);
            (void)view.grab();  // lays the chart out
            const auto axes = view.chart()->axes(Qt::Horizontal);
            ASSERT_EQ(axes.size(), 1);
            QStringList labels;
            // The axis comes in two kinds: a bar category axis with every run, or a category axis
            // with the chosen few. One of the two casts fills the list.
            if (auto* all = qobject_cast<QBarCategoryAxis*>(axes.front()))
                labels = all->categories();
            if (auto* some = qobject_cast<QCategoryAxis*>(axes.front()))
                labels = some->categoriesLabels();
            ASSERT_FALSE(labels.isEmpty()) << runs << " runs, " << width;
            EXPECT_EQ(labels.front(), "1");
            const QFontMetricsF metrics(axes.front()->labelsFont());
            double widest = 0;
            for (const QString& l : labels) widest = std::max(widest, metrics.horizontalAdvance(l));
            // Counts every label at the width of the widest, so passing means that they fit side
            // by side with none cut. For 10 labels of at most 20 pixels the plot must be 200 wide.
            EXPECT_LE(labels.size() * widest, view.chart()->plotArea().width())
                << runs << " runs at " << width << " pixels: " << labels.size() << " labels";
            // Where all fit, all are there.
            if (runs == 8) {
                // Eight short numbers fit even at 400 pixels, so thinning them would be a loss for
                // nothing.
                EXPECT_EQ(labels.size(), runs);
            }
        }
    }
}

}  // namespace

namespace {

// The chart window thins its run numbers for the width it has, at every resize.
TEST_F(GraphikTest, TheWindowThinsItsRunNumbersAsItIsResized) {
    for (int n = 1; n <= 300; ++n) addRun(n, {{10.0 + n % 7, 0}});
    auto* w = new frmViewGraphik;
    // Looks the axis up at each call, since thinning may put one of another kind in its place.
    const auto labels = [w] {
        const auto axes = w->MSChart1->chart()->axes(Qt::Horizontal);
        if (auto* some = qobject_cast<QCategoryAxis*>(axes.front()))
            return some->categoriesLabels().size();
        return qobject_cast<QBarCategoryAxis*>(axes.front())->categories().size();
    };
    w->resize(560, 400);
    w->show();
    QApplication::processEvents();
    // The exact count depends on the font, so only a range is held: 4 to 29 labels out of 300
    // runs.
    const qsizetype narrow = labels();
    EXPECT_LT(narrow, 30);
    EXPECT_GT(narrow, 3);
    w->resize(1500, 900);
    QApplication::processEvents();
    EXPECT_GT(labels(), narrow);
    // Still thinned: 300 numbers in 1500 pixels would have 5 pixels each, too few for three
    // digits.
    EXPECT_LT(labels(), 300);
    w->close();
    delete w;
}

}  // namespace
