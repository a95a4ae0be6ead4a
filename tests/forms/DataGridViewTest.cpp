// What a grid shows as it is scrolled and laid out again: the kept run-number column
// beside the rows it numbers, and the title where a fresh grid has it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "dao/Database.h"
#include "support/TestSupport.h"
#include "forms/DataControl.h"
#include "forms/DataGrid.h"

using namespace forms;

namespace {

// Thirty runs of twelve parameters: more rows and columns than the grid shows.
class DataGridViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = testsupport::OpenEmptyFile(dir_.filePath("grid.mdb"));
        QStringList fields;
        for (int i = 1; i <= 12; ++i) fields << QString("P%1 SINGLE").arg(i);
        db_->Execute("CREATE TABLE Speed (N LONG, " + fields.join(", ") + ")");
        for (int n = 1; n <= 30; ++n) db_->Execute("INSERT INTO Speed (N, P1, P2) VALUES (?, ?, ?)", {n, n * 1.5, n * 2.5});
        dc_.setDatabase(db_);
    }
    void TearDown() override { db_->Close(); }

    // A grid as a table window builds it, in a window of its own.
    std::unique_ptr<DataGrid> makeGrid(QSize size) {
        auto g = std::make_unique<DataGrid>();
        g->setFirstColumnFrozen(true);
        g->setCaption("Таблица скоростей");
        g->Columns().Add("№ режима", "N");
        for (int i = 1; i <= 12; ++i) g->Columns().Add(QString("M%1").arg(i), QString("P%1").arg(i));
        g->setDataSource(&dc_);
        dc_.setRecordSource("SELECT * FROM Speed ORDER BY N");
        EXPECT_TRUE(dc_.Refresh());
        g->resize(size);
        g->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(g.get()));
        return g;
    }

    static void wheelDown(DataGrid& g, int notches) {
        QWidget* vp = g.viewport();
        const QPointF at(vp->width() / 2.0, vp->height() / 2.0);
        QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
        QApplication::processEvents();
    }

    QTemporaryDir dir_;
    std::shared_ptr<dao::Database> db_;
    DataControl dc_;
};

// The kept column numbers the rows beside it, whatever was scrolled first, and a click
// on a number there selects that run.
TEST_F(DataGridViewTest, TheKeptColumnShowsTheRunsOfTheRowsBesideIt) {
    struct Scroll {
        const char* name;
        std::function<void(DataGrid&)> act;
    };
    const auto arrowRight = [](DataGrid& g) {
        g.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QApplication::processEvents();
    };
    const Scroll scrolls[] = {
        {"down with the wheel, then sideways with the arrow",
         [&](DataGrid& g) {
             wheelDown(g, 5);
             arrowRight(g);
         }},
        {"sideways, back, down with the bar, sideways again",
         [&](DataGrid& g) {
             arrowRight(g);
             g.horizontalScrollBar()->setValue(0);
             QApplication::processEvents();
             g.verticalScrollBar()->setValue(12);
             QApplication::processEvents();
             arrowRight(g);
         }},
        {"sideways, then down with the wheel",
         [&](DataGrid& g) {
             arrowRight(g);
             wheelDown(g, 4);
         }},
    };
    for (const Scroll& s : scrolls) {
        std::unique_ptr<DataGrid> g = makeGrid(QSize(420, 260));
        s.act(*g);
        ASSERT_GT(g->verticalScrollBar()->value(), 0) << s.name;
        ASSERT_GT(g->horizontalScrollBar()->value(), 0) << s.name;
        auto* kept = g->findChild<QTableView*>("frozenColumn");
        ASSERT_TRUE(kept && kept->isVisible()) << s.name;
        QWidget* rows = g->viewport();
        int checked = 0;
        for (int y = 2; y < rows->height(); y += g->verticalHeader()->defaultSectionSize()) {
            const int row = g->rowAt(y);
            if (row < 0) continue;
            const QPoint there = kept->viewport()->mapFromGlobal(rows->mapToGlobal(QPoint(2, y)));
            EXPECT_EQ(kept->indexAt(there).data().toString().toStdString(),
                      g->model()->index(row, 0).data().toString().toStdString())
                << s.name << ", row at " << y;
            ++checked;
        }
        EXPECT_GT(checked, 3) << s.name;

        // A click on the third number in view selects that run.
        const int y = g->rowViewportPosition(g->rowAt(2)) + 2 * g->rowHeight(0) + g->rowHeight(0) / 2;
        const QPoint there = kept->viewport()->mapFromGlobal(rows->mapToGlobal(QPoint(4, y)));
        const QString number = kept->indexAt(there).data().toString();
        QTest::mouseClick(kept->viewport(), Qt::LeftButton, {}, there);
        QApplication::processEvents();
        EXPECT_EQ(g->model()->index(g->Row(), 0).data().toString().toStdString(), number.toStdString()) << s.name;
        EXPECT_EQ(g->rowAt(y), g->Row()) << s.name << ": the run clicked stays where it was";
    }
}

// The title and the frame lie where a grid laid out afresh at the same size has them,
// however the size was reached: the vertical scroll bar comes and goes on the way.
TEST_F(DataGridViewTest, TheTitleStaysCentredOverTheRowsThroughResizes) {
    std::unique_ptr<DataGrid> g = makeGrid(QSize(420, 260));
    auto* title = g->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    const QSize sizes[] = {QSize(1400, 900), QSize(420, 260), QSize(1400, 260), QSize(600, 900), QSize(420, 260)};
    for (const QSize& size : sizes) {
        g->resize(size);
        QApplication::processEvents();
        QApplication::processEvents();
        std::unique_ptr<DataGrid> fresh = makeGrid(size);
        QApplication::processEvents();
        const auto* freshTitle = fresh->findChild<QLabel*>();
        EXPECT_EQ(title->geometry(), freshTitle->geometry()) << size.width() << "×" << size.height();
        EXPECT_EQ(g->viewport()->geometry(), fresh->viewport()->geometry()) << size.width() << "×" << size.height();
        EXPECT_EQ(g->verticalScrollBar()->isVisible(), fresh->verticalScrollBar()->isVisible());
        const QImage shown = g->grab(QRect(0, 0, size.width(), g->viewport()->geometry().top())).toImage();
        const QImage afresh = fresh->grab(QRect(0, 0, size.width(), fresh->viewport()->geometry().top())).toImage();
        EXPECT_TRUE(shown == afresh) << "title and header at " << size.width() << "×" << size.height();
    }
}

}  // namespace
