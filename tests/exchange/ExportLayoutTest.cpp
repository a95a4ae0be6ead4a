// How exported tables come out on paper: numbers whole in their cells, captions on
// every page, rows never split, A4 for the workbook; and where the files are made.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ExportSamples.h"
#include "dao/Vb.h"
#include "exchange/ExcelWorkbook.h"
#include "exchange/Export.h"
#include "exchange/WordDocument.h"

namespace {

QString unzipped(const QString& file, const QString& part) {
    QProcess p;
    p.start("unzip", {"-p", file, part});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A table of `columns` columns of the widest numbers a vectors table shows.
exchange::TableData wideNumbers(int columns, int rows) {
    exchange::TableData t = WideTable(columns, rows);
    for (int c = 0; c < columns; ++c) t.types[static_cast<size_t>(c)] = dao::FieldType::Double;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) t.rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = 1234.5 + r * 1000 + c;
    return t;
}

// Text width in twips at a point size, measured as the word processor lays it.
double twipsOf(const QString& text, double size, const QString& family) {
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(2835);
    device.setDotsPerMeterY(2835);
    QFont f(family);
    f.setPointSizeF(size);
    return QFontMetricsF(f, &device).horizontalAdvance(text) * 20.0;
}

struct WideCase {
    int columns;
    bool landscape;
};

class WordWideTables : public ::testing::TestWithParam<WideCase> {};

TEST_P(WordWideTables, EveryNumberFitsItsCellOnOneLine) {
    const WideCase c = GetParam();
    exchange::WordDocument doc;
    doc.PageOrientation(c.landscape);
    doc.Heading("Организация", "Работа", "Вертикальное");
    doc.WordBuildData(wideNumbers(c.columns, 3));
    const exchange::PageGeometry page = doc.Sections().back().page;
    const exchange::DocTable* table = nullptr;
    for (const auto& b : doc.Sections().back().blocks)
        if (const auto* t = std::get_if<exchange::DocTable>(&b)) table = t;
    ASSERT_NE(table, nullptr);
    const exchange::DocTableLayout layout = exchange::LayOutTable(*table, page.textWidth());
    ASSERT_FALSE(layout.blocks.empty());
    EXPECT_GE(layout.fontSize, 6.0);
    EXPECT_LE(layout.fontSize, 8.0);
    std::vector<int> shown(static_cast<size_t>(c.columns), 0);
    for (const exchange::DocColumnBlock& block : layout.blocks) {
        ASSERT_EQ(block.widths.size(), block.columns.size());
        EXPECT_EQ(block.columns.front(), 0) << "every block begins with the run numbers";
        int total = 0;
        for (size_t i = 0; i < block.columns.size(); ++i) {
            const auto k = static_cast<size_t>(block.columns[i]);
            ++shown[k];
            total += block.widths[i];
            for (size_t r = 1; r < table->rows.size(); ++r) {
                const exchange::DocCell& cell = table->rows[r][k];
                EXPECT_GE(block.widths[i] - 2 * layout.cellMargin,
                          twipsOf(cell.text, layout.fontSize, cell.style.font))
                    << "column " << k << ": " << cell.text.toStdString();
            }
        }
        // Every block stays within the page's text.
        EXPECT_LE(total, page.textWidth() / 2.54 * 1440) << "block of " << block.columns.size();
    }
    // Every column is shown once, the run numbers once per block.
    EXPECT_EQ(shown[0], static_cast<int>(layout.blocks.size()));
    for (size_t k = 1; k < shown.size(); ++k) EXPECT_EQ(shown[k], 1) << "column " << k;
    // A second block only where the smallest size and narrow margins cannot hold it all.
    if (layout.blocks.size() > 1) {
        EXPECT_EQ(layout.fontSize, 6.0);
        EXPECT_LT(layout.cellMargin, 108);
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, WordWideTables,
                         ::testing::Values(WideCase{3, false}, WideCase{17, false},
                                           WideCase{17, true}, WideCase{29, true},
                                           WideCase{29, false}, WideCase{60, false}));

TEST(WordTableFile, TheHeaderRowRepeatsAndNoRowSplits) {
    QTemporaryDir dir;
    exchange::WordDocument doc;
    doc.PageOrientation(false);
    doc.Heading("Организация", "Работа", "Вертикальное");
    doc.WordBuildData(wideNumbers(17, 60));
    const QString file = dir.filePath("d.docx");
    QString error;
    ASSERT_TRUE(exchange::WriteDocx(doc, file, error)) << error.toStdString();
    const QString xml = unzipped(file, "word/document.xml");
    ASSERT_FALSE(xml.isEmpty());
    // Too wide for a portrait page, the table goes on in a second block of columns.
    const qsizetype tables = xml.count("<w:tbl>");
    EXPECT_EQ(tables, 2);
    EXPECT_EQ(xml.count("<w:tr>"), 61 * tables);
    EXPECT_EQ(xml.count("<w:cantSplit/>"), 61 * tables) << "every row stays on one page";
    EXPECT_EQ(xml.count("<w:tblHeader/>"), tables);
    const auto header = xml.indexOf("<w:tblHeader/>");
    EXPECT_LT(header, xml.indexOf("К1")) << "the caption row is the one repeated";
    // The numbers are written whole: "1 234,50" with a space that does not break.
    const QString number = vb::Format(1234.5, "Standard");
    EXPECT_TRUE(xml.contains(number)) << number.toStdString();
    // Every value, the run numbers once more in the second block.
    EXPECT_EQ(xml.count("<w:noWrap/>"), 60 * 17 + 60 * (tables - 1));
}

TEST(Workbook, SheetsAreA4AndRepeatTheirTitleAndCaptionRows) {
    QTemporaryDir dir;
    exchange::SheetTitles titles{"Организация", "Работа", "Направление: Вертикальное"};
    std::vector<exchange::SheetPlan> sheets;
    sheets.push_back(*exchange::ExcelBuildData(wideNumbers(5, 80), true, titles));
    const QString file = dir.filePath("k.xlsx");
    QString error;
    ASSERT_TRUE(exchange::WriteWorkbook(exchange::WorkbookOrder(std::move(sheets)), file, error))
        << error.toStdString();
    const QString sheet = unzipped(file, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains(QRegularExpression(R"(<pageSetup[^>]*paperSize="9")"))) << sheet.toStdString();
    const QString workbook = unzipped(file, "xl/workbook.xml");
    EXPECT_TRUE(workbook.contains(QRegularExpression(R"(_xlnm.Print_Titles[^>]*>[^<]*\$1:\$5<)")))
        << workbook.toStdString();
    // The workbook's own empty sheet prints on A4 too and repeats nothing.
    const QString empty = unzipped(file, "xl/worksheets/sheet2.xml");
    EXPECT_TRUE(empty.contains(QRegularExpression(R"(<pageSetup[^>]*paperSize="9")")));
    EXPECT_EQ(workbook.count("Print_Titles"), 1);
}

// TMPDIR as a user or a start script may leave it.
class TempFolder : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { saved_ = qgetenv("TMPDIR"); }
    void TearDown() override {
        if (saved_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", saved_);
    }
    QByteArray saved_;
};

TEST_P(TempFolder, TheExportFolderIsAPrivateOneUnderAnExistingTemporaryFolder) {
    QTemporaryDir own;
    const QString tmpdir = QString::fromUtf8(GetParam()).replace("<own>", own.path());
    qputenv("TMPDIR", tmpdir.toUtf8());
    const QString parent = exchange::PrivateTempParent();
    ASSERT_FALSE(parent.isEmpty());
    EXPECT_TRUE(QFileInfo(parent).isDir());
    EXPECT_NE(QDir(parent), QDir::root());
    if (QFileInfo(tmpdir).isDir() && tmpdir != "/") {
        EXPECT_EQ(parent, QFileInfo(tmpdir).canonicalFilePath());
    }
    QString error;
    const QString file = exchange::NewExportFile("docx", error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();
    // The file is in the private folder, and that folder in a temporary one, never at the root.
    const QFileInfo folder(QFileInfo(file).absolutePath());
    EXPECT_TRUE(folder.fileName().startsWith("korvanta-export-")) << file.toStdString();
    EXPECT_NE(folder.absolutePath(), QDir::rootPath()) << file.toStdString();
    EXPECT_TRUE(QFileInfo(folder.absolutePath()).isDir());
    QFile::remove(file);
    // Made afresh by the next export; where TMPDIR named no folder it is the system's.
    QDir().rmdir(folder.absoluteFilePath());
}

INSTANTIATE_TEST_SUITE_P(Settings, TempFolder,
                         ::testing::Values("<own>", "/nonexistent/korvanta-test", "", "/"),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
