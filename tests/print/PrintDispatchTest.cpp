// File > Print and Print preview of a table window: the caption chooses the report, the
// rows are the open job's, the preview is modal and printing goes to the printer (a
// PDF file here) without a dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include "ReportSupport.h"
#include "frame/JobListSupport.h"
#include "print/PrintDispatch.h"
#include "print/frmReportPreview.h"
#include "tables/TablesFixture.h"

namespace {

class PrintDispatch : public TablesFixture {
protected:
    void SetUp() override {
        TablesFixture::SetUp();
        print::RegisterCommands();
        // Leave the application's quitting state of an earlier test behind.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    void TearDown() override {
        frmMain::ClearCommand("BuildPrintForm");
        TablesFixture::TearDown();
    }

    void vectors(int n, double a1, int f1, int direction = 1) {
        prepare("INSERT INTO Vectors (N, A1, F1, A2, F2, View, Direction, Key) VALUES (?,?,?,?,?,1,?,?)",
                {n, a1, f1, 2.5, 90, direction, key_});
    }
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
    vectors(3, 77, 7, 2);  // another direction: not printed
    start();
    open(kVectors);
    main_->mnuFilePrint->trigger();
    EXPECT_EQ(gPrintCaption, "Таблица векторов");
    EXPECT_TRUE(user_->calls().isEmpty());
    const QString text = pdfText(pdf());
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    EXPECT_TRUE(text.contains("Таблица векторов вибрации подшипников"));
    EXPECT_TRUE(text.contains("Таблицы"));  // the job's remark
    EXPECT_TRUE(text.contains("Опора 1"));
    EXPECT_TRUE(text.contains("Опора 2"));
    EXPECT_TRUE(text.contains(QRegularExpression("1.234,57")));
    EXPECT_TRUE(text.contains("0,50"));
    EXPECT_TRUE(text.contains("180"));
    EXPECT_FALSE(text.contains("77,00"));
    EXPECT_TRUE(text.contains(QRegularExpression("Лист\\s+1\\s+из\\s+1")));
}

TEST_F(PrintDispatch, PreviewIsModalAndCanBeRepeated) {
    for (int n = 1; n <= 60; ++n) vectors(n, n, n);
    start();
    open(kVectors);
    for (int round = 0; round < 2; ++round) {
        int pages = 0;
        QString title, sheet;
        OnDialog<frmReportPreview> look([&](frmReportPreview& p) {
            title = p.windowTitle();
            pages = p.PageCount();
            p.cmdNext->trigger();
            sheet = p.lblPage->text();
            p.cmdClose->trigger();
        });
        main_->mnuFilePrintView->trigger();
        EXPECT_EQ(look.times(), 1);
        EXPECT_EQ(title, "Предварительный просмотр");
        EXPECT_EQ(pages, 2);
        EXPECT_EQ(sheet, "Лист 2 из 2");
        EXPECT_EQ(forms::existing<frmReportPreview>(), nullptr);
    }
    EXPECT_FALSE(QFile::exists(pdf()));  // a preview prints nothing
}

TEST_F(PrintDispatch, PreviewPrintsEveryPage) {
    for (int n = 1; n <= 60; ++n) vectors(n, n, n);
    start();
    open(kVectors);
    OnDialog<frmReportPreview> print([](frmReportPreview& p) {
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
    frmMain::RunCommand("BuildPrintForm", 0);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].title, "Печать");
    EXPECT_TRUE(messages()[0].text.contains("принтер"));

    // A PDF printer without a file name refuses too, and nothing hangs.
    forms::setPrinterOutputFile(QString());
    frmMain::RunCommand("BuildPrintForm", 0);
    EXPECT_EQ(messages().size(), 2);
}

TEST_F(PrintDispatch, ACaptionThatPrintsNothingOnlyChangesThePrintCaption) {
    start();
    open(kMode);
    gPrintCaption = "x";
    frmMain::RunCommand("BuildPrintForm", 0);
    frmMain::RunCommand("BuildPrintForm", 1);
    EXPECT_EQ(gPrintCaption, "Таблица режимов");
    EXPECT_FALSE(QFile::exists(pdf()));
    EXPECT_TRUE(user_->calls().isEmpty());
}

TEST_F(PrintDispatch, RoutesBindTheKeyAndDirection) {
    gKey = 12;
    gDirection = 4;
    print::ReportRoute r;
    ASSERT_TRUE(print::RouteOfCaption("Таблица векторов", r));
    EXPECT_EQ(r.report, "rptVectors");
    EXPECT_EQ(r.params, (dao::Params{12, 4}));
    ASSERT_TRUE(print::RouteOfCaption("Таблица чувствительностей (Основная)", r));
    EXPECT_EQ(r.report, "rptChuv");
    EXPECT_TRUE(r.sql.startsWith("Select * From Chuv WHERE Key=? AND Direction=?"));
    EXPECT_FALSE(print::RouteOfCaption("Таблица векторов ", r));
    EXPECT_FALSE(print::RouteOfCaption("Таблица чувствительностей", r));
}

}  // namespace
