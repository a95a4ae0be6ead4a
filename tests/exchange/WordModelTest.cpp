/*
 * Builds the Word document model in memory by the calls an export makes and checks the sections,
 * paragraphs, tables and pictures that result. For each entry the orientation is set first, then
 * come the heading (first entry only) and the table or picture, each added at the document's
 * insertion point. The document keeps state between calls: the current page, the paragraph being
 * written and the font, so the order of calls decides where content lands and how it looks. Blocks
 * are checked by their position within a section.
 */
#include <gtest/gtest.h>

#include "ExportSamples.h"
#include "exchange/WordDocument.h"

namespace {

using exchange::DocAlign;
using exchange::DocCell;
using exchange::DocParagraph;
using exchange::DocTable;
using exchange::PageGeometry;
using exchange::WordDocument;

// Both at() and std::get throw on a missing block or one of another kind, so a wrong layout fails
// the test instead of reading something else. The reference points into `d`, which must outlive
// it; don't pass a temporary.
const DocParagraph& paragraph(const WordDocument& d, size_t section, size_t block) {
    return std::get<DocParagraph>(d.Sections().at(section).blocks.at(block));
}

// The export's steps for a list of entries: true for landscape; the first entry gets the
// heading, every entry the sample table.
WordDocument exportOf(const std::vector<bool>& landscape, const exchange::TableData& table = SampleTable()) {
    // The orientation is set before the heading, so the heading goes to the page its entry needs.
    // With the calls swapped, a landscape first entry would leave its heading on the portrait
    // page.
    WordDocument d;
    for (size_t i = 0; i < landscape.size(); ++i) {
        d.PageOrientation(landscape[i]);
        if (i == 0) d.Heading("Лаборатория", "Пуск после ремонта", "Осевое");
        d.WordBuildData(table);
    }
    return d;
}

struct SectionCase {
    const char* name;
    std::vector<bool> entries;
    std::vector<bool> sections;  // landscape, per section
};
std::ostream& operator<<(std::ostream& os, const SectionCase& c) { return os << c.name; }

class Sections : public ::testing::TestWithParam<SectionCase> {};

// A document begins with a portrait section, and an entry opens another only when its orientation
// differs from the current one. So landscape, portrait, portrait, landscape gives four sections:
// an empty portrait one, landscape, one portrait shared by two entries, and landscape.
TEST_P(Sections, StartOnlyWhereTheOrientationChanges) {
    const WordDocument d = exportOf(GetParam().entries);
    std::vector<bool> got;
    for (const auto& s : d.Sections()) {
        got.push_back(s.page.landscape);
        // Compares the whole geometry, so a section with the right flag but the other page's
        // margins fails.
        EXPECT_EQ(s.page, s.page.landscape ? PageGeometry::Landscape() : PageGeometry::Portrait());
    }
    EXPECT_EQ(got, GetParam().sections);
}

INSTANTIATE_TEST_SUITE_P(
    Model, Sections,
    ::testing::Values(SectionCase{"portrait", {false}, {false}},
                      SectionCase{"two_portrait_share_one", {false, false}, {false}},
                      SectionCase{"landscape_first", {true}, {false, true}},
                      SectionCase{"landscape_pair", {true, true}, {false, true}},
                      SectionCase{"alternating", {false, true, false}, {false, true, false}},
                      SectionCase{"back_and_forth", {true, false, false, true}, {false, true, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// The margins turn together with the page: the 2.54 at the top and bottom of a portrait page is at
// the left and right of a landscape one. The comparison is exact, with no tolerance for rounding.
TEST(WordModelTest, LandscapeGeometryIsTheWidePageWithItsMargins) {
    const PageGeometry l = PageGeometry::Landscape(), p = PageGeometry::Portrait();
    EXPECT_EQ(std::tuple(l.width, l.height, l.top, l.bottom, l.left, l.right),
              std::tuple(29.7, 21.0, 3.17, 3.17, 2.54, 2.54));
    EXPECT_EQ(std::tuple(p.width, p.height, p.top, p.bottom, p.left, p.right),
              std::tuple(21.0, 29.7, 2.54, 2.54, 3.17, 3.17));
}

TEST(WordModelTest, ALandscapeFirstEntryLeavesTheFirstPageEmptyAndHeadsTheSecond) {
    const WordDocument d = exportOf({true});
    ASSERT_EQ(d.Sections().size(), 2u);
    // The single block is the empty paragraph the document begins with.
    ASSERT_EQ(d.Sections()[0].blocks.size(), 1u);
    EXPECT_TRUE(paragraph(d, 0, 0).content.empty());
    EXPECT_EQ(paragraph(d, 1, 0).text(), "Лаборатория");
}

TEST(WordModelTest, HeadingParagraphsCarryTheirFormats) {
    const WordDocument d = exportOf({false});
    struct Expect {
        const char* text;
        DocAlign align;
        bool shaded;
        double size;
        bool bold;
    };
    // Size 0 marks an empty paragraph, which has no run whose font could be checked. The entries
    // stand in document order, as the loop uses one index for both.
    const Expect heading[] = {{"Лаборатория", DocAlign::Center, true, 10, false},
                              {"", DocAlign::Center, false, 0, false},
                              {"Пуск после ремонта", DocAlign::Left, false, 12, true},
                              {"Направление: Осевое", DocAlign::Left, false, 10, false},
                              {"", DocAlign::Left, false, 0, false}};
    for (size_t i = 0; i < std::size(heading); ++i) {
        SCOPED_TRACE(i);
        const DocParagraph& p = paragraph(d, 0, i);
        EXPECT_EQ(p.text(), QString::fromUtf8(heading[i].text));
        EXPECT_EQ(p.align, heading[i].align);
        EXPECT_EQ(p.shaded, heading[i].shaded);
        // Must come before front(), which is undefined on the empty content of a blank paragraph.
        if (heading[i].size > 0) {
            const auto& run = std::get<exchange::DocRun>(p.content.front());
            EXPECT_EQ(run.style.size, heading[i].size);
            EXPECT_EQ(run.style.bold, heading[i].bold);
            EXPECT_EQ(run.style.font, "Arial");
        }
    }
    // The caption of the first table follows, bold and italic.
    const DocParagraph& caption = paragraph(d, 0, 5);
    EXPECT_EQ(caption.text(), "Таблица режимов");
    const auto& run = std::get<exchange::DocRun>(caption.content.front());
    EXPECT_TRUE(run.style.bold && run.style.italic);
    EXPECT_EQ(run.style.size, 12);
    EXPECT_EQ(run.style.font, "Arial") << "the heading's font stays in force";
}

TEST(WordModelTest, ThreeColumnsAndFourRecordsMakeFiveRowsWithTheHeaderCentred) {
    exchange::TableData t;
    t.caption = "Таблица грузов";
    // The three alignments and the rows below are picked for their edge cases: a null number, a
    // null text, text that looks like a formula, leading zeros that must survive, and 0.126, which
    // rounds to 0,13.
    t.columns = {{0, "№ режима", "N", forms::dbgLeft},
                 {1, "Масса", "Massa", forms::dbgRight},
                 {2, "Примечание", "Prim", forms::dbgGeneral}};
    t.types = {dao::FieldType::Long, dao::FieldType::Double, dao::FieldType::Text};
    t.rows = {{1, 1234.5, "груз 1"}, {2, dao::Null(), "=СУММ(A1)"}, {3, 0.126, dao::Null()}, {40, -7.0, "0001"}};
    const WordDocument d = exportOf({false}, t);
    const auto& blocks = d.Sections()[0].blocks;
    // The table is searched for because the heading and caption paragraphs stand before it; its
    // position is needed again for the blocks that follow.
    const auto table = std::find_if(blocks.begin(), blocks.end(),
                                    [](const auto& b) { return std::holds_alternative<DocTable>(b); });
    ASSERT_NE(table, blocks.end());
    const DocTable& tb = std::get<DocTable>(*table);
    ASSERT_EQ(tb.rows.size(), 5u);
    // Checked before the cells are indexed below, since operator[] doesn't check its range.
    for (const auto& row : tb.rows) ASSERT_EQ(row.size(), 3u);

    struct CellCase {
        int row, col;
        const char* text;
        DocAlign align;
    };
    // Only the shape of the text is fixed, not which character separates the thousands: "1", one
    // separator and "234,50" make 8 characters.
    const QString grouped = exchange::WordCellText(1234.5, dao::FieldType::Double);
    EXPECT_TRUE(grouped.startsWith("1") && grouped.endsWith("234,50")) << grouped.toStdString();
    EXPECT_EQ(grouped.size(), 8) << "thousands grouped";
    // Header cells are centred whatever their column says. Below them, left and right columns keep
    // their alignment, while in the general one text is centred but a null is set right, as cell
    // 3,2 shows. Cell 1,1 is missing here because its text is compared with `grouped` after the
    // loop.
    const CellCase cells[] = {
        {0, 0, "№ режима", DocAlign::Center}, {0, 1, "Масса", DocAlign::Center},
        {0, 2, "Примечание", DocAlign::Center}, {1, 0, "1", DocAlign::Left},
        {1, 2, "груз 1", DocAlign::Center}, {2, 1, "", DocAlign::Right},
        {2, 2, "=СУММ(A1)", DocAlign::Center}, {3, 1, "0,13", DocAlign::Right},
        {3, 2, "", DocAlign::Right}, {4, 0, "40", DocAlign::Left},
        {4, 1, "-7,00", DocAlign::Right}, {4, 2, "0001", DocAlign::Center}};
    for (const CellCase& c : cells) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        const DocCell& cell = tb.rows[c.row][c.col];
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text));
        EXPECT_EQ(cell.align, c.align);
        EXPECT_EQ(cell.style.size, 8);
        EXPECT_FALSE(cell.style.bold || cell.style.italic);
    }
    EXPECT_EQ(tb.rows[1][1].text, grouped);

    // After the table: the paragraph it was added at, then the insertion point.
    const auto after = table - blocks.begin();
    // The table and two empty paragraphs end the section, with nothing after them.
    ASSERT_EQ(blocks.size(), static_cast<size_t>(after) + 3);
    EXPECT_TRUE(std::get<DocParagraph>(blocks[after + 1]).content.empty());
    EXPECT_TRUE(std::get<DocParagraph>(blocks[after + 2]).content.empty());
}

// With no records neither a table nor its caption is written; a caption would make a seventh block
// or put text where the insertion point is.
TEST(WordModelTest, AWindowWithoutRecordsWritesNothingButTheHeadingStays) {
    const WordDocument d = exportOf({false}, WideTable(3, 0));
    ASSERT_EQ(d.Sections().size(), 1u);
    for (const auto& b : d.Sections()[0].blocks) ASSERT_TRUE(std::holds_alternative<DocParagraph>(b));
    EXPECT_EQ(paragraph(d, 0, 0).text(), "Лаборатория");
    EXPECT_EQ(d.Sections()[0].blocks.size(), 6u) << "five heading paragraphs and the insertion point";
}

TEST(WordModelTest, APictureFitsTheTextAreaAndTheNextCaptionFollowsInItsParagraph) {
    WordDocument d;
    d.PageOrientation(false);
    d.Heading("Лаборатория", "", "Вертикальное");
    // At 3780 dots per metre this is about 21.0 by 29.7 cm, a full page. Between the portrait
    // margins there is 21.0 − 2 × 3.17 = 14.66 cm of width, so the picture has to shrink, and the
    // width is what limits it.
    QImage page(794, 1123, QImage::Format_RGB32);  // A4 at 96 dpi
    page.fill(Qt::white);
    // Set explicitly because an image otherwise takes its density from the screen, and its size in
    // centimetres would change with the machine.
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    d.Picture(page);
    // Repeating the current orientation opens no section, so the caption still lands in the
    // picture's paragraph.
    d.PageOrientation(false);
    d.WordBuildData(SampleTable());
    // An empty second argument still leaves five heading paragraphs, so the picture is in block 5.
    const DocParagraph& p = paragraph(d, 0, 5);
    ASSERT_EQ(p.content.size(), 2u);
    const auto& pic = std::get<exchange::DocPicture>(p.content[0]);
    const PageGeometry g = PageGeometry::Portrait();
    // The small allowance covers floating-point rounding when the picture is scaled to just the
    // edge of the text area.
    EXPECT_LE(pic.widthCm, g.textWidth() + 1e-9);
    EXPECT_LE(pic.heightCm, g.textHeight() + 1e-9);
    // Both sides must shrink by the same factor; fitting each to the text area separately would
    // pass the two checks above and fail here.
    EXPECT_NEAR(pic.widthCm / pic.heightCm, 794.0 / 1123.0, 1e-6);
    EXPECT_EQ(std::get<exchange::DocRun>(p.content[1]).text, "Таблица режимов");

    // A change of orientation puts the caption on the new page instead.
    WordDocument turned;
    turned.PageOrientation(false);
    turned.Heading("Лаборатория", "", "Вертикальное");
    turned.Picture(page);
    turned.PageOrientation(true);
    turned.WordBuildData(SampleTable());
    ASSERT_EQ(turned.Sections().size(), 2u);
    // Only the picture is left in its paragraph, and the caption is the first block of the new
    // section, with no empty paragraph before it.
    EXPECT_EQ(paragraph(turned, 0, 5).content.size(), 1u);
    EXPECT_EQ(paragraph(turned, 1, 0).text(), "Таблица режимов");
}

}  // namespace
