#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include "ExportSamples.h"
#include "OfficeConvert.h"
#include "exchange/ExcelWorkbook.h"
#include "exchange/WordDocument.h"
#include "support/TestSupport.h"

namespace {

const exchange::SheetTitles kTitles{QStringLiteral("Лаборатория"), QStringLiteral("Пуск после ремонта"),
                                    QStringLiteral("Осевое")};

class OfficeFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (OfficeConvert::program().isEmpty())
            GTEST_SKIP() << "soffice is not installed: the files are not opened by the office suite here";
    }

    QString readText(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    QTemporaryDir dir_;
    OfficeConvert office_;
};

TEST_F(OfficeFilesTest, TheWorkbookOpensWithItsSheetsAndTypedCells) {
    std::vector<exchange::SheetPlan> sheets;
    sheets.push_back(*exchange::ExcelBuildData(SampleTable(), false, kTitles));
    sheets.push_back(*exchange::ExcelBuildData(WideTable(27, 2), true, kTitles));
    const QString file = dir_.filePath("книга.xlsx");
    QString error;
    ASSERT_TRUE(exchange::WriteWorkbook(exchange::WorkbookOrder(sheets), file, error)) << error.toStdString();

    // Every sheet to its own file, cells as shown, in the English number forms.
    QString log;
    ASSERT_TRUE(office_.run(file, "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1",
                            log))
        << log.toStdString();
    const QStringList modes = readText(office_.outFile("книга-Таблица режимов.csv")).split('\n');
    ASSERT_GE(modes.size(), 8) << log.toStdString();
    EXPECT_EQ(modes[0].trimmed(), "Лаборатория,,,");
    EXPECT_EQ(modes[1].trimmed(), "Пуск после ремонта,,,");
    EXPECT_EQ(modes[2].trimmed(), "Направление: Осевое,,,");
    EXPECT_EQ(modes[3].trimmed(), "Таблица режимов,,,");
    EXPECT_EQ(modes[4].trimmed(), "№ режима,1(А),Время,Режим");
    // A formula would show its result; the text stays as typed, as do "0001" and "1-2".
    EXPECT_EQ(modes[5].trimmed(), "1,1.50,12/17/26 14:05,=A1+1");
    EXPECT_EQ(modes[6].trimmed(), "2,,,0001");
    EXPECT_EQ(modes[7].trimmed(), "3,2.30,12/18/26 14:05,1-2");

    const QStringList wide = readText(office_.outFile("книга-Таблица векторов.csv")).split('\n');
    ASSERT_GE(wide.size(), 7);
    EXPECT_TRUE(wide[4].trimmed().endsWith(",К26,К27"));
    EXPECT_EQ(wide[6].trimmed().count(','), 26);
    EXPECT_TRUE(QFile::exists(office_.outFile("книга-Лист1.csv")));
}

TEST_F(OfficeFilesTest, TheDocumentOpensWithItsPagesTablesAndPicture) {
    exchange::WordDocument d;
    // Portrait first, then a landscape page with the picture, then portrait again.
    d.PageOrientation(false);
    d.Heading(kTitles.company, kTitles.remark, kTitles.direction);
    exchange::TableData t = SampleTable();
    t.rows[1][1] = 1234.5;
    d.WordBuildData(t);
    d.PageOrientation(true);
    QImage page(1123, 794, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        p.setPen(QPen(Qt::red, 8));
        p.drawEllipse(QPoint(560, 400), 300, 300);
    }
    d.Picture(page);
    d.PageOrientation(false);
    d.WordBuildData(WideTable(3, 4));
    const QString file = dir_.filePath("документ.docx");
    QString error;
    ASSERT_TRUE(exchange::WriteDocx(d, file, error)) << error.toStdString();

    QString log;
    ASSERT_TRUE(office_.run(file, "pdf", log)) << log.toStdString();
    const QString pdf = office_.outFile("документ.pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << log.toStdString();
    const QString text = testsupport::runTool("pdftotext", {pdf, "-"});
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    for (const char* expected : {"Лаборатория", "Пуск после ремонта", "Направление: Осевое", "Таблица режимов",
                                 "№ режима", "1(А)", "Время", "=A1+1", "0001", "1-2", "1,50", "234,50",
                                 "Таблица векторов", "К3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    const QString info = testsupport::runTool("pdfinfo", {"-f", "1", "-l", "10", pdf});
    QStringList sizes;
    for (const QString& line : info.split('\n'))
        if (line.startsWith("Page") && line.contains("size:")) {
            const QStringList n = line.section("size:", 1).split(' ', Qt::SkipEmptyParts);
            sizes << (n.value(0).toDouble() > n.value(2).toDouble() ? "landscape" : "portrait");
        }
    EXPECT_EQ(sizes, QStringList({"portrait", "landscape", "portrait"})) << info.toStdString();
    const QString images = testsupport::runTool("pdfimages", {"-list", pdf});
    EXPECT_GE(images.split('\n', Qt::SkipEmptyParts).size(), 3) << "a header, a rule and the picture\n"
                                                                 << images.toStdString();
}

}  // namespace
