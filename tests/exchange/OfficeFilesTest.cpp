/*
 * Writes workbooks and documents with the exchange exporters, has the office suite convert them to
 * CSV or PDF, and checks what came out: cell texts, page shapes, pictures and the place of each
 * word on the page. Exports built directly go into the fixture's temporary folder, while the
 * regimes window's export is found through the address it asks to open; converted files land in
 * the converter's own output folder. PDFs are read with the pdf command line tools, and pdfWords
 * turns their output into words with page numbers and edges. Tests skip when the suite is missing,
 * and the PDF content checks skip when pdftotext yields nothing.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMultiHash>
#include <QPainter>
#include <QRegularExpression>

#include "ClipboardFixture.h"
#include "ExportSamples.h"
#include "OfficeConvert.h"
#include "exchange/ExcelWorkbook.h"
#include "exchange/Export.h"
#include "exchange/WordDocument.h"
#include "support/TestSupport.h"

namespace {

// In order: company, remark, direction. They take the first three rows of a sheet, the direction
// behind the prefix "Направление: ".
const exchange::SheetTitles kTitles{QStringLiteral("Лаборатория"), QStringLiteral("Пуск после ремонта"),
                                    QStringLiteral("Осевое")};

// GoogleTest builds a new fixture object for each test, so the folder and the converter's home
// start empty and a file left by one test cannot satisfy another.
class OfficeFilesTest : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the tests need no check of their
    // own.
    void SetUp() override {
        if (OfficeConvert::program().isEmpty())
            GTEST_SKIP() << "soffice is not installed: the files are not opened by the office suite here";
    }

    // EXPECT and not ASSERT, because ASSERT can only return from a void function. After a failed
    // open the result is empty, split gives a single line, and the size checks of the callers stop
    // the test.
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
    // For csv, run does not insist on a file named after the workbook alone, as each sheet gets a
    // name made of the workbook and the sheet. That the files exist is therefore proved by the
    // reads below. 44 and 34 are the character codes of the comma and the double quote.
    ASSERT_TRUE(office_.run(file, "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1",
                            log))
        << log.toStdString();
    const QStringList modes = readText(office_.outFile("книга-Таблица режимов.csv")).split('\n');
    // Four title rows, the captions and three runs make eight lines. It must be an ASSERT, since
    // the checks below index up to modes[7].
    ASSERT_GE(modes.size(), 8) << log.toStdString();
    // The title stands in the first of four columns, and the three empty cells after it leave
    // three commas.
    EXPECT_EQ(modes[0].trimmed(), "Лаборатория,,,");
    EXPECT_EQ(modes[1].trimmed(), "Пуск после ремонта,,,");
    EXPECT_EQ(modes[2].trimmed(), "Направление: Осевое,,,");
    EXPECT_EQ(modes[3].trimmed(), "Таблица режимов,,,");
    EXPECT_EQ(modes[4].trimmed(), "№ режима,1(А),Время,Режим");
    // A formula would show its result; the text stays as typed, as do "0001" and "1-2".
    EXPECT_EQ(modes[5].trimmed(), "1,1.50,12/17/26 14:05,=A1+1");
    // The second run has no amplitude and no time: its cells stay empty instead of turning into
    // zero or a default date.
    EXPECT_EQ(modes[6].trimmed(), "2,,,0001");
    EXPECT_EQ(modes[7].trimmed(), "3,2.30,12/18/26 14:05,1-2");

    const QStringList wide = readText(office_.outFile("книга-Таблица векторов.csv")).split('\n');
    ASSERT_GE(wide.size(), 7);
    // The captions are again the fifth line, after four title rows.
    EXPECT_TRUE(wide[4].trimmed().endsWith(",К26,К27"));
    // 27 cells in a row are parted by 26 commas.
    EXPECT_EQ(wide[6].trimmed().count(','), 26);
    // Neither of the two plans above carries this sheet name; the sheet is added on the way
    // through WorkbookOrder and WriteWorkbook.
    EXPECT_TRUE(QFile::exists(office_.outFile("книга-Лист1.csv")));
}

// However long it is waited for, a file the suite cannot read is a failure, not a pass.
TEST_F(OfficeFilesTest, AFileTheSuiteCannotConvertFails) {
    const QString file = dir_.filePath("битый.docx");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes open with the signature of a zip archive, which a docx is, but plain text follows,
    // so the file looks right by its name and first bytes only.
    f.write("PK\x03\x04 не архив");
    f.close();
    QString log;
    // The pdf filter has no allowance for a missing output file, so run is false on a bad exit, on
    // "Error" in the log or simply when no PDF was written.
    EXPECT_FALSE(office_.run(file, "pdf", log)) << log.toStdString();
}

TEST_F(OfficeFilesTest, TheDocumentOpensWithItsPagesTablesAndPicture) {
    exchange::WordDocument d;
    // Portrait first, then a landscape page with the picture, then portrait again.
    d.PageOrientation(false);
    d.Heading(kTitles.company, kTitles.remark, kTitles.direction);
    exchange::TableData t = SampleTable();
    // The second run's amplitude is empty in the sample. A value above a thousand is put there to
    // see how it is printed; below only "234,50" is looked for, so the check does not depend on
    // what separates the thousands.
    t.rows[1][1] = 1234.5;
    d.WordBuildData(t);
    d.PageOrientation(true);
    QImage page(1123, 794, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so it is filled before anything is drawn.
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the image is handed to the document.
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
    // The PDF is known to exist here, so empty output is taken for a missing tool and not for a
    // failed conversion. The "-" sends the text to standard output.
    const QString text = testsupport::runTool("pdftotext", {pdf, "-"});
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    // Decimals carry a comma here ("1,50"), unlike the English forms of the CSV test ("1.50").
    for (const char* expected : {"Лаборатория", "Пуск после ремонта", "Направление: Осевое", "Таблица режимов",
                                 "№ режима", "1(А)", "Время", "=A1+1", "0001", "1-2", "1,50", "234,50",
                                 "Таблица векторов", "К3"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // With a page range pdfinfo prints a size line for each page; a range reaching past the last
    // page does no harm.
    const QString info = testsupport::runTool("pdfinfo", {"-f", "1", "-l", "10", pdf});
    QStringList sizes;
    for (const QString& line : info.split('\n'))
        if (line.startsWith("Page") && line.contains("size:")) {
            // Other lines begin with "Page" too, such as the page count, hence the test for
            // "size:". "595 x 842 pts" splits into 595, x, 842, pts, so the width is item 0 and
            // the height item 2.
            const QStringList n = line.section("size:", 1).split(' ', Qt::SkipEmptyParts);
            sizes << (n.value(0).toDouble() > n.value(2).toDouble() ? "landscape" : "portrait");
        }
    EXPECT_EQ(sizes, QStringList({"portrait", "landscape", "portrait"})) << info.toStdString();
    const QString images = testsupport::runTool("pdfimages", {"-list", pdf});
    EXPECT_GE(images.split('\n', Qt::SkipEmptyParts).size(), 3) << "a header, a rule and the picture\n"
                                                                 << images.toStdString();
}

}  // namespace

namespace {

// The words pdftotext finds on a PDF's pages, with their boxes in points.
struct PdfWord {
    // Counted from 0, as an index into the page list; messages add 1.
    int page;
    double xMin, xMax;
    QString text;
};

// Appends the size of each page to `pages`, which callers pass in empty. If the tool gives no
// output both lists stay empty, and callers take that as the sign to skip.
std::vector<PdfWord> pdfWords(const QString& pdf, QList<QSizeF>& pages) {
    std::vector<PdfWord> words;
    const QString html = testsupport::runTool("pdftotext", {"-bbox", pdf, "-"});
    // One expression matches both kinds of tag, so pages and words come in document order. Groups
    // 1 and 2 are filled by a page, 3 to 5 by a word.
    static const QRegularExpression tag(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    for (auto m = tag.globalMatch(html); m.hasNext();) {
        const QRegularExpressionMatch t = m.next();
        if (!t.captured(1).isEmpty()) {
            pages << QSizeF(t.captured(1).toDouble(), t.captured(2).toDouble());
            continue;
        }
        QString text = t.captured(5);
        text.replace("&amp;", "&")
            .replace("&lt;", "<")
            .replace("&gt;", ">")
            .replace("&quot;", "\"");
        // A page's tag comes before its words, so the last page added is the word's own: after the
        // second page tag the index is 1.
        words.push_back({static_cast<int>(pages.size()) - 1, t.captured(3).toDouble(),
                         t.captured(4).toDouble(), text});
    }
    return words;
}

// The whole road on a real job: the regimes window with all 26 parameters shown, the
// export as the dialog runs it, the office suite's PDF of the document.
class OfficeExportTest : public ClipboardFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (OfficeConvert::program().isEmpty())
            GTEST_SKIP()
                << "soffice is not installed: the files are not opened by the office suite here";
        // Reached only when the suite is installed, as GTEST_SKIP returns from the function.
        ClipboardFixture::SetUp();
    }

    // The export asks the scripted user to open the finished file, and the last such request gives
    // its path. Without one the result is empty and the ".docx" check fails.
    QString exportedFile() {
        const auto urls = user_->calls(forms::ScriptedInteraction::Kind::OpenUrl);
        return urls.isEmpty() ? QString() : QUrl(urls.back().text).toLocalFile();
    }

    OfficeConvert office_;
};

// 29 columns: the run, 26 parameters, the time and the description. However the page
// is turned, every caption and every value reaches the paper and nothing leaves the
// text area.
TEST_P(OfficeExportTest, ARegimesTableOf29ColumnsStaysWithinTheTextWithEveryCaptionAndValue) {
    const bool landscape = GetParam();
    constexpr int kRuns = 6;
    for (int n = 1; n <= kRuns; ++n) {
        QString fields = "N, Time, Mode, Key", marks = "?, ?, ?, ?";
        // The run number is pasted in as a digit: run 3 gets "13.12.2026 14:03". This holds up to
        // 9; run 10 would give no valid day.
        dao::Params values{n, QStringLiteral("1%1.12.2026 14:0%1").arg(n),
                           QStringLiteral("Режим номер %1 после пуска").arg(n), key_};
        // Names, placeholders and values grow together, because the values are bound by position.
        for (int i = 1; i <= 26; ++i) {
            fields += QStringLiteral(", Param%1").arg(i);
            marks += ", ?";
            // Differs for each run and parameter: run 2, parameter 3 gives 2030.5.
            values.push_back(n * 1000 + i * 10 + 0.5);
        }
        prepare(QStringLiteral("INSERT INTO Mode (%1) VALUES (%2)").arg(fields, marks), values);
    }
    start();
    tables::TableWindow* w = open(kMode);
    ASSERT_NE(w, nullptr);
    // What the window shows is the yardstick for the paper, both captions and values.
    const exchange::TableData shown = exchange::WindowTable(*w);
    ASSERT_EQ(shown.columns.size(), 29);
    ASSERT_TRUE(exchange::ExportToWord({{&state::kTableMode, landscape}}));
    const QString docx = exportedFile();
    ASSERT_TRUE(docx.endsWith(".docx"));

    QString log;
    ASSERT_TRUE(office_.run(docx, "pdf", log)) << log.toStdString();
    const QString pdf = office_.outFile(QFileInfo(docx).completeBaseName() + ".pdf");
    QList<QSizeF> pages;
    const std::vector<PdfWord> words = pdfWords(pdf, pages);
    if (pages.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";

    // Points into `words`, which must stay unchanged while this is in use.
    QMultiHash<QString, const PdfWord*> found;
    for (const PdfWord& word : words) found.insert(word.text, &word);
    // Looks for a text part by part, since a cell may wrap it over several lines; a no-break space
    // counts as a gap too. Parts must match whole words, so one broken in the middle is reported
    // as lost, while an empty cell loses nothing.
    auto missing = [&](const QString& text) {
        QStringList lost;
        for (const QString& part :
             QString(text).replace(QChar(0xA0), ' ').split(' ', Qt::SkipEmptyParts))
            if (!found.contains(part)) lost << part;
        return lost;
    };
    for (const exchange::ShownColumn& c : shown.columns)
        EXPECT_TRUE(missing(c.caption).isEmpty()) << "caption " << c.caption.toStdString();
    for (const auto& row : shown.rows)
        for (size_t k = 0; k < row.size(); ++k) {
            // The expected text comes from the formatter for Word cells, so numbers and dates are
            // compared in their printed form.
            const QString text = exchange::WordCellText(row[k], shown.types[k]);
            EXPECT_TRUE(missing(text).isEmpty())
                << "value " << text.toStdString()
                << " lost: " << missing(text).join(' ').toStdString();
        }

    // The text area of the export's pages (a landscape export's first, portrait page is
    // empty), with a point for the word's own bearings.
    const exchange::PageGeometry page =
        landscape ? exchange::PageGeometry::Landscape() : exchange::PageGeometry::Portrait();
    // Page geometry is in centimetres and word boxes in points, 72 to the inch: a left margin of 2
    // cm would be 56.7, and 55.7 with the allowance.
    const double left = page.left / 2.54 * 72 - 1,
                 right = (page.width - page.right) / 2.54 * 72 + 1;
    for (const PdfWord& word : words) {
        EXPECT_GE(word.xMin, left) << word.text.toStdString() << " on page " << word.page + 1;
        EXPECT_LE(word.xMax, right) << word.text.toStdString() << " on page " << word.page + 1;
    }
}

// The lambda puts the orientation into the test's name in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Pages, OfficeExportTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "landscape" : "portrait"; });

}  // namespace

namespace {

// A job description of 255 characters, words of every length.
QString longDescription() {
    const QStringList words =
        QStringLiteral(
            "Балансировка ротора высокого давления после капитального ремонта с заменой "
            "рабочих лопаток двенадцатой ступени и перецентровкой муфты, пробные грузы в "
            "плоскостях первой и второй опоры, вибрация измерена на холостом ходу и под "
            "нагрузкой")
            .split(u' ');
    QString text;
    // Starts again from the first word when the list runs out.
    for (qsizetype i = 0; text.size() < 255; ++i)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + words[i % words.size()];
    // The cut goes by characters and may fall inside a word; trimming removes a space left at the
    // end.
    return text.left(255).trimmed();
}

// The remark of a job, 140 characters, and a table of a run, its description and twelve
// amplitudes.
exchange::TableData describedRuns() {
    exchange::TableData t;
    t.caption = QStringLiteral("Таблица режимов");
    t.columns = {{0, QStringLiteral("№ режима"), QStringLiteral("N"), forms::dbgCenter},
                 {1, QStringLiteral("Описание"), QStringLiteral("Description"), forms::dbgLeft}};
    // Types, columns and the values of each row are matched by position, so all three must be
    // extended together, here to 14.
    t.types = {dao::FieldType::Long, dao::FieldType::Text};
    for (int c = 0; c < 12; ++c) {
        t.columns.append({c + 2, QStringLiteral("%1(А)").arg(c + 1), QStringLiteral("A%1").arg(c),
                          forms::dbgRight});
        t.types.push_back(dao::FieldType::Single);
    }
    for (int r = 1; r <= 3; ++r) {
        // The second run has a one-word description, so a low row stands between two that have to
        // wrap.
        std::vector<QVariant> row{r, r == 2 ? QStringLiteral("Пуск") : longDescription()};
        for (int c = 0; c < 12; ++c) row.emplace_back(1000.0 * r + c + 0.25);
        t.rows.push_back(row);
    }
    return t;
}

// Takes the folder, the converter and the skip from OfficeFilesTest, and adds the orientation,
// true for landscape.
class OfficeWorkbookTest : public OfficeFilesTest, public ::testing::WithParamInterface<bool> {};

// Printed from the office suite, the workbook keeps every word on the page, between its
// margins, and every word of the description and the titles reaches the paper.
TEST_P(OfficeWorkbookTest, PrintsWithinThePage) {
    const bool landscape = GetParam();
    // The cut falls inside a word, so the remark ends in "пробн"; the search below uses the same
    // cut text.
    const QString remark = longDescription().left(140).trimmed();
    const exchange::SheetTitles titles{kTitles.company, remark, kTitles.direction};
    std::vector<exchange::SheetPlan> sheets;
    sheets.push_back(*exchange::ExcelBuildData(describedRuns(), landscape, titles));
    // Both sheets share one orientation, as the loop below expects it of each page that bears a
    // word.
    sheets.push_back(*exchange::ExcelBuildData(WideTable(27, 2), landscape, titles));
    const QString file = dir_.filePath("описание.xlsx");
    QString error;
    ASSERT_TRUE(exchange::WriteWorkbook(exchange::WorkbookOrder(sheets), file, error))
        << error.toStdString();
    QString log;
    ASSERT_TRUE(office_.run(file, "pdf", log)) << log.toStdString();
    const QString pdf = office_.outFile("описание.pdf");
    QList<QSizeF> pages;
    const std::vector<PdfWord> words = pdfWords(pdf, pages);
    if (pages.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";

    // Between the margins of 0.7 inch, with a point for the word's own bearings.
    const double margin = 0.7 * 72;
    QMultiHash<QString, int> found;
    for (const PdfWord& word : words) {
        const QSizeF page = pages[word.page];
        EXPECT_EQ(page.width() > page.height(), landscape) << "page " << word.page + 1;
        EXPECT_GE(word.xMin, margin - 1) << word.text.toStdString() << " on page " << word.page + 1;
        EXPECT_LE(word.xMax, page.width() - margin + 1)
            << word.text.toStdString() << " on page " << word.page + 1;
        found.insert(word.text, word.page);
    }
    for (const QString& text : {longDescription(), remark, QStringLiteral("Таблица режимов")})
        for (const QString& word : text.split(u' '))
            EXPECT_TRUE(found.contains(word)) << word.toStdString() << " is not on paper";
    // Keys are whole words, so "К12" cannot stand in for a lost "К1".
    for (int c = 1; c <= 27; ++c)
        EXPECT_TRUE(found.contains(QStringLiteral("К%1").arg(c))) << "К" << c;
}

// The converter belongs to the fixture, so each orientation pays for its own start of the suite.
INSTANTIATE_TEST_SUITE_P(Pages, OfficeWorkbookTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "landscape" : "portrait"; });

}  // namespace
