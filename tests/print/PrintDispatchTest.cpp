// File > Print and Print preview of a table window: its table's description chooses the report, the
// rows are the open job's, the preview is modal and printing goes to the printer (a
// PDF file here) without a dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include "ReportSupport.h"
#include "frame/JobListSupport.h"
#include "print/PrintDispatch.h"
#include "print/ReportEngine.h"
#include "print/Reports.h"
#include "print/frmReportPreview.h"
#include "state/TableDescriptions.h"
#include "tables/TablesFixture.h"

namespace {

// Each test fills the job's database, usually before start(), then prints through the menu or
// through BuildPrintForm. It checks the shared gPrinted, gSource and gSourceCaption and the text
// of the PDF. Checks that need no PDF text stand before the pdftotext test, so they still count on
// a machine without that tool.
class PrintDispatch : public TablesFixture {
protected:
    void SetUp() override {
        TablesFixture::SetUp();
        print::RegisterCommands();
        // The preview is modal, so the tests that open it run a nested event loop.
        allowModalLoops();
    }
    void TearDown() override {
        // The procedure table is reached through a global function and outlives the test, so the
        // print handler is taken out before the base fixture dismantles what it works on.
        shell::Procedures().BuildPrintForm.Clear();
        TablesFixture::TearDown();
    }

    // Adds one run in which only the first point's amplitude and phase vary; the second point is
    // 2.5 at 90 in each row. Direction 1 is the one the tests expect to see printed, so another
    // value makes a row that must stay out.
    void vectors(int n, double a1, int f1, int direction = 1) {
        prepare("INSERT INTO Vectors (N, A1, F1, A2, F2, View, Direction, Key) VALUES (?,?,?,?,?,1,?,?)",
                {n, a1, f1, 2.5, 90, direction, key_});
    }
    // Leaves exactly two points visible, both with names that can be searched for in the printed
    // text.
    void names() {
        prepare("UPDATE Config SET Name1='Опора 1', Name2='Опора 2', Visible1=1, Visible2=1, "
                "Visible3=0, Visible4=0, Visible5=0, Visible6=0, Visible7=0, Visible8=0 WHERE Key=?",
                {key_});
    }
    QString pdf() const { return dir_.file("print.pdf"); }
};

TEST_F(PrintDispatch, PrintOfTheVectorsTableGoesToThePrinterWithoutADialog) {
    names();
    vectors(1, 1234.567, 45);
    vectors(2, 0.5, 180);
    // Its amplitude would print as "77,00", the text that is checked to be absent below.
    vectors(3, 77, 7, 2);  // another direction: not printed
    start();
    open(kVectors);
    main_->mnuFilePrint->trigger();
    // Compares addresses, not contents: the dispatcher has to point at the shared description
    // itself, and a copy of it would fail.
    EXPECT_EQ(gPrinted.table, &state::kTableVectors);
    EXPECT_TRUE(user_->calls().isEmpty());
    const QString text = pdfText(pdf());
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    EXPECT_TRUE(text.contains("Таблица векторов вибрации подшипников"));
    EXPECT_TRUE(text.contains("Таблицы"));  // the job's remark
    EXPECT_TRUE(text.contains("Опора 1"));
    EXPECT_TRUE(text.contains("Опора 2"));
    // The dot stands for whatever single character separates the thousands, so 1234.567 matches as
    // 1, separator, 234,57 after rounding to two decimals.
    EXPECT_TRUE(text.contains(QRegularExpression("1.234,57")));
    EXPECT_TRUE(text.contains("0,50"));
    EXPECT_TRUE(text.contains("180"));
    EXPECT_FALSE(text.contains("77,00"));
    EXPECT_TRUE(text.contains(QRegularExpression("Лист\\s+1\\s+из\\s+1")));
}

TEST_F(PrintDispatch, PreviewIsModalAndCanBeRepeated) {
    // Sixty runs are enough to spill onto a second page, which the page count and cmdNext below
    // depend on.
    for (int n = 1; n <= 60; ++n) vectors(n, n, n);
    start();
    open(kVectors);
    for (int round = 0; round < 2; ++round) {
        int pages = 0;
        QString title, sheet;
        // Has to exist before the menu is triggered, because trigger() does not return until the
        // dialog is closed. The results are copied into locals since the form is gone by the time
        // they are checked.
        OnDialog<frmReportPreview> look([&](frmReportPreview& p) {
            title = p.windowTitle();
            pages = p.PageCount();
            p.cmdNext->trigger();
            sheet = p.lblPage->text();
            // Ends the modal loop; without it the trigger below would keep waiting.
            p.cmdClose->trigger();
        });
        main_->mnuFilePrintView->trigger();
        EXPECT_EQ(look.times(), 1);
        EXPECT_EQ(title, "Предварительный просмотр");
        EXPECT_EQ(pages, 2);
        EXPECT_EQ(sheet, "Лист 2 из 2");
        // No preview may survive its closing, so the second round starts from a new form on page 1
        // and again reaches sheet 2 with a single step.
        EXPECT_EQ(forms::existing<frmReportPreview>(), nullptr);
    }
    EXPECT_FALSE(QFile::exists(pdf()));  // a preview prints nothing
}

TEST_F(PrintDispatch, PreviewPrintsEveryPage) {
    for (int n = 1; n <= 60; ++n) vectors(n, n, n);
    start();
    open(kVectors);
    OnDialog<frmReportPreview> print([](frmReportPreview& p) {
        // Printing starts from inside the modal preview, while its loop is still running, and must
        // cover both pages and not just the one on display.
        EXPECT_TRUE(p.PrintAll());
        p.cmdClose->trigger();
    });
    main_->mnuFilePrintView->trigger();
    const QString text = pdfText(pdf());
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    EXPECT_TRUE(text.contains(QRegularExpression("Лист\\s+2\\s+из\\s+2")));
}

TEST_F(PrintDispatch, AFailingPrinterIsToldInRussian) {
    vectors(1, 1, 1);
    start();
    open(kVectors);
    forms::simulateNoPrinter();
    // Calls the procedure directly; false asks for printing, as opposed to the preview.
    shell::Procedures().BuildPrintForm(false);
    // An ASSERT, because the next lines index the first message and must not run on an empty list.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].title, "Печать");
    EXPECT_TRUE(messages()[0].text.contains("принтер"));

    // A PDF printer without a file name refuses too, and nothing hangs.
    forms::setPrinterOutputFile(QString());
    shell::Procedures().BuildPrintForm(false);
    // The list accumulates, so 2 means that the second refusal added exactly one message of its
    // own.
    EXPECT_EQ(messages().size(), 2);
}

TEST_F(PrintDispatch, AWindowThatPrintsNothingOnlyChangesWhatIsPrinted) {
    start();
    // Titled one character away from a table window, but no table window: nothing prints.
    auto* other = new QWidget;
    other->setWindowTitle("Таблица векторов ");
    main_->AddChild(other)->show();
    forms::bringToFront(other);
    QApplication::processEvents();
    // Starts from values that differ from the expected ones, so that None and nullptr below prove
    // the call reset them.
    gPrinted = {state::Sheet::Diagram, &state::kTableVectors};
    shell::Procedures().BuildPrintForm(false);
    shell::Procedures().BuildPrintForm(true);
    EXPECT_EQ(gPrinted.sheet, state::Sheet::None);
    EXPECT_EQ(gPrinted.table, nullptr);
    EXPECT_FALSE(QFile::exists(pdf()));
    EXPECT_TRUE(user_->calls().isEmpty());
}

// Two tables with different columns go through one report, which learns its query and heading from
// gSource and gSourceCaption. Printing them one after the other shows that nothing of the first is
// left in the second.
TEST_F(PrintDispatch, ScalarTablesShareOneReportHandedItsQueryAndTitle) {
    prepare("INSERT INTO LowFreq (N, P1, P2, Direction, Key) VALUES (1, 1500.25, 0.5, 1, ?)", {key_});
    prepare("INSERT INTO Speed (N, P1, Direction, Key) VALUES (1, 7.125, 1, ?)", {key_});
    start();
    open(kLowFreq);
    main_->mnuFilePrint->trigger();
    EXPECT_EQ(gSourceCaption, "Таблица НЧ");
    // Here the key and direction are written into the SQL text itself, unlike the routes checked
    // further down, which carry them as parameters.
    EXPECT_TRUE(gSource.endsWith(QString("From LowFreq WHERE Key=%1 AND Direction=1 Order By N").arg(key_)));
    QString text = pdfText(pdf());
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    EXPECT_TRUE(text.contains("Таблица НЧ"));
    EXPECT_TRUE(text.contains(QRegularExpression("1.500,25")));
    EXPECT_TRUE(text.contains("0,50"));

    open(kSpeed);
    main_->mnuFilePrint->trigger();
    EXPECT_EQ(gSourceCaption, "Таблица скоростей");
    text = pdfText(pdf());
    EXPECT_TRUE(text.contains("Таблица скоростей"));
    // 7.125 rounded to two decimals, with the half going up.
    EXPECT_TRUE(text.contains("7,13"));
    // "0,50" was the second value of the LowFreq row, so its absence shows that the file was
    // replaced and the earlier query was not used again.
    EXPECT_FALSE(text.contains("0,50"));
}

// Asks pdfinfo for the page size and returns it in points as width x height, for example "842x595"
// for a landscape A4 page. The result is empty when the tool is missing or its output has no
// matching line, and the caller then skips the rest.
QString pageSize(const QString& pdf) {
    const QString exe = QStandardPaths::findExecutable("pdfinfo");
    if (exe.isEmpty()) return {};
    QProcess p;
    p.start(exe, {pdf});
    p.waitForFinished(30000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression("Page size:\\s+(\\d+) x (\\d+)").match(info);
    return m.hasMatch() ? m.captured(1) + "x" + m.captured(2) : QString();
}

// One starting state of the printer and what must follow from it. The accepted flag matters only
// where a dialog is offered.
struct LandscapeCase {
    // 1 is portrait and 2 is landscape.
    int printer;    // orientation before
    bool dialog;    // the printer dialog is offered
    bool accepted;  // and confirmed with landscape
    const char* page;
};

class LandscapeCheck : public PrintDispatch, public ::testing::WithParamInterface<LandscapeCase> {
    void TearDown() override {
        // The printer's orientation is global and would otherwise carry over into the next test.
        forms::setPrinterOrientation(forms::vbPRORPortrait);
        PrintDispatch::TearDown();
    }
};

TEST_P(LandscapeCheck, RegimesOfferLandscapeOnlyToAPortraitPrinter) {
    const LandscapeCase& c = GetParam();
    prepare("INSERT INTO Mode (N, Param1, Mode, Key) VALUES (1, 12.5, 'Номинал', ?)", {key_});
    start();
    forms::setPrinterOrientation(c.printer);
    open(kMode);
    // The answer is prepared in advance, since the dialog comes up inside trigger(). With a
    // printer already in landscape it is never asked for.
    user_->answerPrinter(c.accepted, forms::vbPRORLandscape);
    main_->mnuFilePrint->trigger();
    const auto dialogs = user_->calls(forms::ScriptedInteraction::Kind::Printer);
    // Guards the access to dialogs[0] below.
    ASSERT_EQ(dialogs.size(), c.dialog ? 1 : 0);
    if (c.dialog) {
        EXPECT_EQ(dialogs[0].orientation, forms::vbPRORLandscape);
    }
    const QString size = pageSize(pdf());
    if (size.isEmpty()) GTEST_SKIP() << "pdfinfo not installed";
    EXPECT_EQ(size, c.page);
    // Only a confirmed dialog changes the printer: the three cases end in landscape as set,
    // landscape as accepted, and portrait as before.
    EXPECT_EQ(forms::printerOrientation(), c.accepted ? forms::vbPRORLandscape : c.printer);
    const QString text = pdfText(pdf());
    EXPECT_TRUE(text.contains("Таблица режимов работы"));
    EXPECT_TRUE(text.contains("Номинал"));
    EXPECT_TRUE(text.contains("Характеристика"));
}

INSTANTIATE_TEST_SUITE_P(Printer, LandscapeCheck,
                         ::testing::Values(LandscapeCase{2, false, false, "842x595"},
                                           LandscapeCase{1, true, true, "842x595"},
                                           // Cancelled: the design still goes on landscape
                                           // pages, in its own size; the printer stays upright.
                                           LandscapeCase{1, true, false, "842x595"}));

// The rows go in as 3/2, 3/1, 1/1, the reverse of the expected order, so reading them in insertion
// order would fail.
TEST_F(PrintDispatch, WeightsAreReadByRunThenPlane) {
    for (const auto& [n, p] : {std::pair{3, "2"}, std::pair{3, "1"}, std::pair{1, "1"}})
        prepare("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (?, ?, 1500, 45, '-', ?)",
                {n, QString(p), key_});
    // Run 2 belongs to another job; "2/1" turning up in the result would mean that the key is not
    // applied.
    prepare("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (2, '1', 5, 5, '-', ?)", {key_ + 1});
    start();
    print::ReportRoute r;
    ASSERT_TRUE(print::RouteOf(state::kTableGruz, r));
    EXPECT_EQ(r.report, "rptGruz");
    // Runs the route's query with its own parameters, without a window or a printer, so the order
    // checked is that of the SQL alone.
    const print::ReportData data = print::ReadReportData(*gDB, r.sql, r.params);
    QStringList order;
    for (const auto& row : data.rows)
        order << row[size_t(data.fieldIndex("N"))].toString() + "/" + row[size_t(data.fieldIndex("P"))].toString();
    EXPECT_EQ(order, (QStringList{"1/1", "3/1", "3/2"}));
}

TEST_F(PrintDispatch, RoutesBindTheKeyAndDirection) {
    // No start() here: the route reads these globals when it is built. The two values differ, so
    // binding them in the wrong order is noticed.
    gKey = 12;
    gDirection = 4;
    print::ReportRoute r;
    ASSERT_TRUE(print::RouteOf(state::kTableVectors, r));
    EXPECT_EQ(r.report, "rptVectors");
    EXPECT_EQ(r.params, (dao::Params{12, 4}));
    ASSERT_TRUE(print::RouteOf(state::kTableChuv, r));
    EXPECT_EQ(r.report, "rptChuv");
    EXPECT_TRUE(r.sql.startsWith("Select * From Chuv WHERE Key=? AND Direction=?"));
    // A table described without a report prints none.
    state::TableDescription unreported = state::kTableVectors;
    // Changes a local copy; the shared description stays intact for other tests.
    unreported.report = {};
    EXPECT_FALSE(print::RouteOf(unreported, r));
}

TEST_F(PrintDispatch, ScratchTablesRouteToTheirReportsWithAFreshCalculation) {
    print::ReportRoute r;
    ASSERT_TRUE(print::RouteOf(state::kTablePrirarMax, r));
    EXPECT_EQ(r.report, "rptPrirarMax");
    // The query of this scratch table binds neither key nor direction. The calculation carried by
    // the route is what ties its contents to the job.
    EXPECT_TRUE(r.params.empty());
    EXPECT_NE(r.calculate, nullptr);
    ASSERT_TRUE(print::RouteOf(state::kTableCorelation, r));
    EXPECT_EQ(r.report, "rptCorelation");
    EXPECT_NE(r.calculate, nullptr);
    // Without a main window the first kind counts as checked.
    EXPECT_EQ(r.title, print::CorelationTitle(0));
    EXPECT_FALSE(r.title.isEmpty());
}

}  // namespace

namespace {

const TableCase kGruzWindow{"mnuViewTableGruz", "frmTableGruz", "Gruz", "P", false};
const TableCase kPrirarWindow{"mnuViewTablePrirarSmall", "frmTablePrirar", "Prirar", "A1", false};

TEST_F(PrintDispatch, IncrementsAreComputedAfreshForTheReport) {
    // Gives the pairs 1-2, 1-5 and 2-5; the checks below look for the last one.
    for (int n : {1, 2, 5}) vectors(n, n, 20 * n);
    start();
    open(kPrirarWindow);
    // The scratch table emptied behind the window's back: the report computes it again.
    gDB->Execute("DELETE FROM Prirar");
    main_->mnuFilePrint->trigger();
    EXPECT_EQ(gPrinted.table, &state::kTablePrirar);
    EXPECT_EQ(main_->CurrentChild()->windowTitle(), "Таблица приращений (Основная)");
    // Read from the database after printing, so it shows that the calculation really refilled the
    // emptied table, even where the PDF text cannot be read.
    EXPECT_EQ(scalar("SELECT count(*) FROM Prirar WHERE N=2 AND M=5").toInt(), 1);
    const QString text = pdfText(pdf());
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    EXPECT_TRUE(text.contains("Таблица приращений вибрации подшипников"));
    EXPECT_TRUE(text.contains(QRegularExpression("\\b2\\s+5\\b")));
}

TEST_F(PrintDispatch, WeightsWindowPrintsItsReport) {
    prepare("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (3, 'П2', 1500, 45, 'пробный', ?)",
            {key_});
    start();
    open(kGruzWindow);
    main_->mnuFilePrint->trigger();
    EXPECT_EQ(gPrinted.table, &state::kTableGruz);
    const QString text = pdfText(pdf());
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    EXPECT_TRUE(text.contains("Таблица установленных грузов"));
    EXPECT_TRUE(text.contains(QRegularExpression("1.500")));
    EXPECT_TRUE(text.contains("пробный"));
    // Weights are stored without a direction, so the report must not print that heading.
    EXPECT_FALSE(text.contains("Направление"));
}

}  // namespace

#include "tables/frmTableChuv.h"

namespace {

// The extended sensitivity view prints what it shows: its own query, with the list
// filter and the order chosen by a header click, handed over unchanged.
class ExtendedSensitivityPrint : public PrintDispatch {
protected:
    void TearDown() override {
        // The test below turns the printer to landscape, and this undoes it.
        forms::setPrinterOrientation(forms::vbPRORPortrait);
        PrintDispatch::TearDown();
    }
    // Creates a separate job at a new station with one sensitivity set, and returns the job's key.
    // It works over its own connection, closed before returning, and the test calls it before
    // start().
    int jobWithSet(const QString& station, const QString& plane, double a1) {
        auto db = dao::Database::Open(dir_.dbPath());
        db->Execute("INSERT INTO Stancia (Name) VALUES (?)", {station});
        // The highest code in Stancia is the station just added; the other three codes reuse the
        // latest existing entries.
        const dao::Params codes = {db->Scalar("SELECT max(Code) FROM Men"),
                                   db->Scalar("SELECT max(Code) FROM Stancia"),
                                   db->Scalar("SELECT max(Code) FROM Agregat"),
                                   db->Scalar("SELECT max(Code) FROM Type")};
        // The first point is named after the station, "ТРяз" for "Рязанская", so a printed row can
        // be traced to its own job.
        db->Execute("INSERT INTO Config (Remark, Men, Stancia, Agregat, Type, Date, Name1) "
                    "VALUES ('Работа', ?, ?, ?, ?, '2026-03-01', ?)",
                    {codes[0], codes[1], codes[2], codes[3], "Т" + station.left(3)});
        const int key = db->Scalar("SELECT max(Key) FROM Config").toInt();
        db->Execute("INSERT INTO Chuv (N, P, A1, F1, Status, Direction, Key) "
                    "VALUES (1, ?, ?, 5, 'Ручной ввод', 2, ?)",
                    {plane, a1, key});
        db->Close();
        return key;
    }
};

TEST_F(ExtendedSensitivityPrint, PrintsTheViewsOwnRowsInItsOrder) {
    jobWithSet("Кольская", "Пл-Б", 11.5);
    jobWithSet("Рязанская", "Пл-А", 22.25);
    jobWithSet("Шатурская", "Пл-В", 33.75);
    start();
    // Already in landscape, so no printer dialog is offered; this is checked after printing.
    forms::setPrinterOrientation(forms::vbPRORLandscape);
    main_->findChild<QAction*>("mnuViewTableChuvAll")->trigger();
    QApplication::processEvents();
    frmTableChuv* w = forms::existing<frmTableChuv>();
    ASSERT_NE(w, nullptr);
    // Filtered to two stations by the list filter, sorted by plane descending.
    gFilterStancia = "[КР]*";
    // Applies the filter to the open window. The pattern takes names starting with К or Р, so
    // Кольская and Рязанская stay and Шатурская drops out, which gives the two records asserted
    // below.
    w->InitGrid();
    w->dbGrid_HeadClick(7);
    // The second click on the same column turns the order to descending, as the end of the record
    // source confirms.
    w->dbGrid_HeadClick(7);
    ASSERT_TRUE(w->datData->RecordSource().endsWith("Chuv.P Desc"));
    ASSERT_EQ(w->dbGrid->RecordCount(), 2);

    print::ReportRoute r;
    ASSERT_TRUE(print::RouteOf(state::kTableChuvAll, r));
    EXPECT_EQ(r.report, "rptChuvAll");
    EXPECT_EQ(r.sql, w->datData->RecordSource());
    EXPECT_EQ(r.params, w->datData->RecordSourceParams());
    // Nothing to compute beforehand: the rows come straight from the view's own query.
    EXPECT_EQ(r.calculate, nullptr);

    main_->mnuFilePrint->trigger();
    EXPECT_EQ(gPrinted.table, &state::kTableChuvAll);
    EXPECT_EQ(w->windowTitle(), "Таблица чувствительностей (Расширенная)");
    EXPECT_TRUE(user_->calls(forms::ScriptedInteraction::Kind::Printer).isEmpty());
    const QString text = pdfText(pdf());
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    EXPECT_TRUE(text.contains("Таблица чувствительностей БД"));
    EXPECT_TRUE(text.contains("Поперечное"));
    EXPECT_TRUE(text.contains("ТРяз")) << "each row names its own job's points";
    EXPECT_FALSE(text.contains("Шатурская")) << "the list filter holds";
    const qsizetype b = text.indexOf("Пл-Б"), a = text.indexOf("Пл-А");
    // indexOf gives -1 for a missing word, which could satisfy the comparison below by accident,
    // so both words must be found first.
    ASSERT_GE(b, 0);
    ASSERT_GE(a, 0);
    EXPECT_LT(b, a) << "in the view's order";
    EXPECT_TRUE(text.contains("22,25"));
}

// This route takes its query from the open window, so without one there is nothing to hand over
// and RouteOf refuses, although the table's description is there.
TEST_F(PrintDispatch, ExtendedSensitivityPrintsNothingWithoutItsWindow) {
    print::ReportRoute r;
    EXPECT_FALSE(print::RouteOf(state::kTableChuvAll, r));
}

}  // namespace
