#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QPainter>

#include "DiagramFixture.h"
#include "state/Settings.h"
#include "views/Graphik.h"

namespace {

class GraphikTest : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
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
    EXPECT_EQ(vectors.series[1].values, (std::vector<std::optional<double>>{30.0, 32.0}));

    const views::ChartData speed = views::CollectChartData(2);
    EXPECT_EQ(speed.title, "Таблица скоростей");
    EXPECT_EQ(speed.categories, QStringList({"1", "3"}));
    ASSERT_EQ(speed.series.size(), 2u);
    EXPECT_EQ(speed.series[0].values, (std::vector<std::optional<double>>{1.5, 1.7}));
    // Point 3 has no value in the velocities: empty cells.
    EXPECT_EQ(speed.series[1].values, (std::vector<std::optional<double>>{std::nullopt, std::nullopt}));

    // The low-frequency table of the job is empty: "Нет данных".
    rsLowFreq = gDB->OpenRecordset(QStringLiteral("Select * From LowFreq WHERE Key=%1").arg(gKey));
    EXPECT_FALSE(views::CollectChartData(3).hasRows);
    EXPECT_EQ(views::CollectChartData(3).title, "Таблица НЧ");
}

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
    ASSERT_FALSE(d.series.empty());
    EXPECT_EQ(d.series[0].red, GetParam().red);
    EXPECT_EQ(d.series[0].green, GetParam().green);
    EXPECT_EQ(d.series[0].blue, GetParam().blue);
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
    settings::SaveSetting(settings::kConfig, "Graphik", "9");
    EXPECT_EQ(views::GraphikSource(), 1);
    settings::SaveSetting(settings::kConfig, "Graphik", "1");

    QImage page(800, 500, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    views::RenderChart(p, QRectF(100, 50, 600, 400), true);
    p.end();
    int drawn = 0;
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2)
            if (page.pixelColor(x, y) != QColor(Qt::white)) ++drawn;
    EXPECT_GT(drawn, 200);
    EXPECT_EQ(page.pixelColor(20, 20), QColor(Qt::white)) << "outside the target";
}

}  // namespace
