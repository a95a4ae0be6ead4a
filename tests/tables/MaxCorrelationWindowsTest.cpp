/*
 * Checks the windows of maximum increments and of correlation coefficients, opened by their menu
 * actions and found by object name. The data are simple enough to work out the results by hand.
 * The correlation test also counts messages before and after events are processed, because the
 * warning about unequal sizes is queued rather than shown during the calculation.
 */
#include "TablesFixture.h"
#include "forms/MsgBox.h"
#include "tables/Calculations.h"

namespace {

class MaxCorrelationWindowsTest : public TablesFixture {
protected:
    void trigger(const char* action) {
        main_->findChild<QAction*>(action)->trigger();
        QApplication::processEvents();
    }
    // Null when no open form has the name or when that form is not a table window. The list holds
    // guarded pointers, which turn null when a form is destroyed, hence the test before use.
    tables::TableWindow* named(const char* name) {
        for (const QPointer<QWidget>& w : forms::openForms())
            if (w && w->objectName() == name) return qobject_cast<tables::TableWindow*>(w.data());
        return nullptr;
    }
};

TEST_F(MaxCorrelationWindowsTest, MaximumIncrementsOpenAndLeaveTheIncrementsVariantAlone) {
    // The amplitudes are 10, 40 and 90 at one phase, so the increments are 30 for 1-2, 50 for 2-3
    // and 80 for 1-3. The largest is not between neighbours, and a search limited to them would
    // give 50.
    for (int n : {1, 2, 3})
        prepare("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (?, ?, 0, 1, ?)", {n, 10.0 * n * n, key_});
    start();
    trigger("mnuViewTablePrirarLarge");
    tables::TableWindow* prirar = named("frmTablePrirar");
    ASSERT_NE(prirar, nullptr);
    ASSERT_EQ(prirar->dbGrid->RecordCount(), 3);

    trigger("mnuViewTablePrirarMax");
    tables::TableWindow* w = named("frmTablePrirarMax");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Таблица максимальных приращений");
    EXPECT_FALSE(w->dbGrid->AllowAddNew());
    ASSERT_EQ(w->dbGrid->RecordCount(), 8) << "every point shown by default";
    dao::Recordset* rs = w->datData->Recordset();
    rs->MoveFirst();
    EXPECT_EQ(rs->Value("N").toInt(), 1);
    EXPECT_EQ(rs->Value("M").toInt(), 3);
    // Compared in single precision: 90 less 10 is 80.
    EXPECT_FLOAT_EQ(rs->Value("A").toFloat(), 80.0f);
    EXPECT_EQ(prirar->dbGrid->RecordCount(), 3) << "the increments keep their own variant";
    EXPECT_EQ(prirar->windowTitle(), "Таблица приращений (Расширенная)");
}

TEST_F(MaxCorrelationWindowsTest, CorrelationFollowsTheKindAndSaysWhenSizesDiffer) {
    for (int n : {1, 2, 3}) {
        prepare("INSERT INTO Mode (N, Param1, Key) VALUES (?, ?, ?)", {n, double(n), key_});
        prepare("INSERT INTO Speed (N, P1, Direction, Key) VALUES (?, ?, 1, ?)", {n, 2.0 * n, key_});
        prepare("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (?, ?, 0, 1, ?)", {n, 10.0 * n, key_});
    }
    // A fourth run for the vectors alone: speeds still match the regimes three to three, while
    // amplitudes no longer do.
    prepare("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (4, 1, 0, 1, ?)", {key_});
    start();
    trigger("mnuViewTableCorelation4");
    tables::TableWindow* w = named("frmTableCorelation");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Таблица коэффициентов корреляции");
    EXPECT_EQ(w->dbGrid->Caption(), "Скорость");
    ASSERT_EQ(w->dbGrid->RecordCount(), 27);
    EXPECT_TRUE(messages().isEmpty());

    trigger("mnuViewTableCorelation0");
    EXPECT_EQ(w->dbGrid->Caption(), "Амплитуда оборотной составляющей");
    ASSERT_EQ(messages().size(), 1) << "three regimes against four runs";
    EXPECT_EQ(messages()[0].text, "Неодинаковые размерности таблиц. Расчет коэффициентов корреляции невозможен.");
    EXPECT_EQ(messages()[0].title, "Коэффициенты корреляции");
    EXPECT_EQ(messages()[0].flags, forms::vbExclamation);
    // The grid is emptied, so the coefficients of the kind shown before do not stay under the new
    // caption.
    EXPECT_EQ(w->dbGrid->RecordCount(), 0);

    // A speed row written in its table recomputes the open correlation window.
    trigger("mnuViewTableCorelation4");
    tables::TableWindow* speed = open(kSpeed);
    // Index 2 is the last of the three speed rows; two remain.
    speed->dbGrid->deleteRows({2});
    EXPECT_EQ(messages().size(), 1) << "the message waits until the delete has been handled";
    QApplication::processEvents();
    EXPECT_EQ(messages().size(), 2) << "now two speed rows against three regimes";

    // Recalculations in one go (a direction change recomputes more than one window)
    // say it once, after they are all done.
    tables::AccountCorelation();
    // Both calls meet the unequal sizes, yet the count stays at 2 until events are processed and
    // then rises by one, not two.
    tables::AccountCorelation();
    EXPECT_EQ(messages().size(), 2);
    QApplication::processEvents();
    EXPECT_EQ(messages().size(), 3);
}

}  // namespace
