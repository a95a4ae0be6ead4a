#pragma once

// The word-processor export: the document is built as a model by the steps a user of
// a word processor would take at the insertion point (page orientation, heading,
// diagram picture, one table per window), so a test reads it without opening a file;
// then it is written as a .docx file (WordprocessingML in a zip container).

#include <QImage>
#include <QString>
#include <variant>
#include <vector>

#include "exchange/TableLayout.h"

namespace exchange {

// Paragraph alignment.
enum class DocAlign { Left, Center, Right };

struct RunStyle {
    QString font = QStringLiteral("Times New Roman");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const RunStyle&) const = default;
};

struct DocRun {
    QString text;
    RunStyle style;
};

// A picture placed inline, at its size on the page.
struct DocPicture {
    QImage image;
    double widthCm = 0;
    double heightCm = 0;
};

struct DocParagraph {
    DocAlign align = DocAlign::Left;
    bool shaded = false;  // 10 % shading
    std::vector<std::variant<DocRun, DocPicture>> content;

    QString text() const;  // the runs' texts run together
};

struct DocCell {
    QString text;
    DocAlign align = DocAlign::Left;
    RunStyle style;
    bool wraps = false;  // may break between its words (captions, texts); a number never
};

struct DocTable {
    std::vector<std::vector<DocCell>> rows;
    // The leading columns that name a row (the run numbers): a table too wide for its
    // page repeats them in each block of columns.
    int keyColumns = 1;
};

using DocBlock = std::variant<DocParagraph, DocTable>;

// Page size and margins in centimetres.
struct PageGeometry {
    bool landscape = false;
    double width = 21.0;
    double height = 29.7;
    double top = 2.54;
    double bottom = 2.54;
    double left = 3.17;
    double right = 3.17;
    bool operator==(const PageGeometry&) const = default;

    static PageGeometry Portrait() { return {}; }
    static PageGeometry Landscape() { return {true, 29.7, 21.0, 3.17, 3.17, 2.54, 2.54}; }
    double textWidth() const { return width - left - right; }
    double textHeight() const { return height - top - bottom; }
};

struct DocSection {
    PageGeometry page;
    std::vector<DocBlock> blocks;
};

// A new document with its insertion point at the end: one portrait section holding
// one empty paragraph.
class WordDocument {
public:
    WordDocument();

    const std::vector<DocSection>& Sections() const { return sections_; }

    // The steps of an export.
    // Continues in the current section when its orientation is the one wanted, else
    // starts a new section on a new page with that orientation's geometry.
    void PageOrientation(bool landscape);
    // The maker, the job description and the direction, once before the first entry.
    void Heading(const QString& company, const QString& remark, const QString& direction);
    // The picture at the insertion point, as large as the text area lets it be.
    void Picture(const QImage& image);
    // The window's caption and its table; nothing for a window without records.
    void WordBuildData(const TableData& table);

    // The insertion point's own steps.
    void TypeText(const QString& text);
    void TypeParagraph();
    void SetAlign(DocAlign align);
    void SetShaded(bool shaded);
    RunStyle font;

private:
    DocParagraph& current();

    std::vector<DocSection> sections_;
};

// The text of a data cell: the value's ordinary form, Single and Double values with
// two decimals and grouped digits; "" for Null.
QString WordCellText(const QVariant& value, dao::FieldType type);

// The key columns of a table: its leading run-number columns, else its first column.
int KeyColumns(const QList<ShownColumn>& columns);

// How a table is written on a page whose text is `textWidthCm` wide: its columns sized
// from their contents and fitted to that width, with no number broken inside a cell.
// A table too wide gets narrow cell margins, then a smaller size (not under 6 pt);
// one still too wide continues in further blocks of columns below the first, each
// beginning with the key columns again and each within the text width.
struct DocColumnBlock {
    std::vector<int> columns;  // the table's columns, in order
    std::vector<int> widths;   // twips, one per column of the block
};
struct DocTableLayout {
    std::vector<DocColumnBlock> blocks;
    double fontSize = 8;
    int cellMargin = 108;  // left and right inside a cell, twips each
};
DocTableLayout LayOutTable(const DocTable& table, double textWidthCm);

// Writes the document; false with a reason on failure.
bool WriteDocx(const WordDocument& document, const QString& path, QString& error);

}  // namespace exchange
