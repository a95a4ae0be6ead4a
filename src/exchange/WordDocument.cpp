/*
 * Builds a document in memory as sections of paragraphs and tables, then writes it as a .docx.
 * Typing goes to one insertion point, the last paragraph of the last section, in the style that
 * the shared font member holds at that moment. Tables are stored whole; their widths, type size
 * and split into column blocks are worked out by LayOutTable while the XML is written, because
 * they depend on the section's page. WriteDocx runs DocumentXml first, since that pass gathers the
 * pictures that the relationships and media parts are made from, then packs the parts in memory
 * and writes the file last.
 */
#include "exchange/WordDocument.h"

#include <zip.h>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <list>

#include "dao/Vb.h"
#include "forms/RecordsetModel.h"
#include "forms/WholeFile.h"

namespace exchange {

// Pictures add nothing, so a paragraph that holds just a picture gives an empty string.
QString DocParagraph::text() const {
    QString t;
    for (const auto& part : content)
        if (const auto* run = std::get_if<DocRun>(&part)) t += run->text;
    return t;
}

// One portrait section with one empty paragraph is the least a document may hold: current() needs
// a paragraph to return before anything is typed.
WordDocument::WordDocument() { sections_.push_back({PageGeometry::Portrait(), {DocParagraph{}}}); }

// std::get throws when the last block is a table, so code that adds blocks must leave a paragraph
// at the end. The reference points into the block list and should not be used after a block or a
// section has been added.
DocParagraph& WordDocument::current() {
    // The insertion point always stands in the last paragraph of the last section.
    return std::get<DocParagraph>(sections_.back().blocks.back());
}

// Text typed in an unchanged style is joined to the last run, so two calls in one font give one
// run. A change of font, or a picture as the last part, starts a new one.
void WordDocument::TypeText(const QString& text) {
    if (text.isEmpty()) return;
    DocParagraph& p = current();
    if (!p.content.empty())
        if (auto* last = std::get_if<DocRun>(&p.content.back()); last && last->style == font) {
            last->text += text;
            return;
        }
    p.content.emplace_back(DocRun{text, font});
}

void WordDocument::TypeParagraph() {
    // The new paragraph takes the formatting of the one it was split from.
    const DocParagraph& p = current();
    // The formatting is copied out before the append, which may move the blocks that p refers to.
    // The runs and pictures stay behind, so the new paragraph starts empty.
    DocParagraph next;
    next.align = p.align;
    next.shaded = p.shaded;
    sections_.back().blocks.emplace_back(std::move(next));
}

void WordDocument::SetAlign(DocAlign align) { current().align = align; }
void WordDocument::SetShaded(bool shaded) { current().shaded = shaded; }

// Asking for the orientation already in force does nothing. Otherwise the old section keeps its
// last paragraph as its last block, and DocumentXml relies on that: the paragraph carries the page
// settings of the section it ends.
void WordDocument::PageOrientation(bool landscape) {
    if (sections_.back().page.landscape == landscape) return;
    // The break ends the current paragraph's section; the new section starts with an
    // empty paragraph formatted like it.
    const DocParagraph& p = current();
    DocParagraph next;
    next.align = p.align;
    next.shaded = p.shaded;
    sections_.push_back({landscape ? PageGeometry::Landscape() : PageGeometry::Portrait(), {next}});
}

// The font is left as Arial, size 10, for whatever is typed next, and the insertion point ends in
// an empty centred paragraph. Bold is toggled rather than set: the remark comes out in the
// opposite weight to the one in force on entry, and the second toggle restores it.
void WordDocument::Heading(const QString& company, const QString& remark, const QString& direction) {
    SetShaded(true);
    SetAlign(DocAlign::Center);
    font.size = 10;
    font.font = QStringLiteral("Arial");
    TypeText(company);
    TypeParagraph();
    // TypeParagraph has just copied the shading to the new paragraph, so it is taken off here; the
    // company's paragraph keeps its own.
    SetShaded(false);
    TypeParagraph();
    SetAlign(DocAlign::Left);
    font.size = 12;
    font.bold = !font.bold;
    TypeText(remark);
    TypeParagraph();
    font.bold = !font.bold;
    font.size = 10;
    TypeText(QStringLiteral("Направление: ") + direction);
    TypeParagraph();
    TypeParagraph();
    SetAlign(DocAlign::Center);
}

// The natural size comes from the image's dots per metre. Without a horizontal density 96 dots per
// inch are assumed, and without a vertical one the horizontal density is used. At 37.8 dots per
// centimetre, 800 pixels make about 21.2 cm; on a text width of 16 cm the factor is about 0.756.
void WordDocument::Picture(const QImage& image) {
    if (image.isNull()) return;
    const PageGeometry& page = sections_.back().page;
    const double dpcm = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() / 100.0 : 96 / 2.54;
    double w = image.width() / dpcm;
    double h = image.height() / (image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() / 100.0 : dpcm);
    // The 1.0 keeps a small picture from being enlarged. One factor for both sides preserves the
    // proportions, whichever of width and height is the tighter limit.
    const double fit = std::min({1.0, page.textWidth() / w, page.textHeight() / h});
    current().content.emplace_back(DocPicture{image, w * fit, h * fit});
}

// Null gives an empty text before the type is looked at. Single and Double go through the named
// format; other types read as the grid's edit text does.
QString WordCellText(const QVariant& value, dao::FieldType type) {
    if (dao::IsNull(value)) return {};
    if (type == dao::FieldType::Single || type == dao::FieldType::Double)
        return vb::Format(value.toDouble(), QStringLiteral("Standard"));
    return forms::cellEditText(value, type);
}

// A table without rows writes nothing, not even its caption. Bold and italic are toggled twice and
// so return to what they were, while size 8 and right alignment stay in force for what is typed
// after the table.
void WordDocument::WordBuildData(const TableData& table) {
    if (table.rows.empty()) return;
    SetAlign(DocAlign::Left);
    font.size = 12;
    font.bold = !font.bold;
    font.italic = !font.italic;
    TypeText(table.caption);
    TypeParagraph();
    font.bold = !font.bold;
    font.italic = !font.italic;
    font.size = 8;
    SetAlign(DocAlign::Right);

    DocTable t;
    t.rows.reserve(table.rows.size() + 1);
    std::vector<DocCell> header;
    // The captions take the font as it stands here, at size 8. LayOutTable later reads the size of
    // the first caption as the base size of the whole table.
    for (const ShownColumn& c : table.columns)
        header.push_back({c.caption, DocAlign::Center, font, true});
    t.rows.push_back(std::move(header));
    t.keyColumns = KeyColumns(table.columns);
    for (const auto& values : table.rows) {
        std::vector<DocCell> row;
        for (int k = 0; k < table.columns.size(); ++k) {
            DocCell cell{{}, DocAlign::Right, font};  // an empty cell keeps the paragraph's
            // Text columns may break at spaces, so a column can be as narrow as its longest word.
            // Values of other types count as one piece and set the least width by their full
            // length.
            cell.wraps = table.types[static_cast<size_t>(k)] == dao::FieldType::Text;
            if (!dao::IsNull(values[k])) {
                cell.text = WordCellText(values[k], table.types[k]);
                // Grid code 0 is left and 1 is right; other values are centred. A Null cell does
                // not come here and keeps the right alignment it was created with.
                switch (table.columns[k].alignment) {
                    case 0: cell.align = DocAlign::Left; break;
                    case 1: cell.align = DocAlign::Right; break;
                    default: cell.align = DocAlign::Center; break;
                }
            }
            row.push_back(std::move(cell));
        }
        t.rows.push_back(std::move(row));
    }
    // The table stands before the paragraph it was added at; leaving it, one more
    // paragraph follows.
    auto& blocks = sections_.back().blocks;
    // Inserting ahead of the last block, not after it, keeps a paragraph at the end of the
    // section, as current() and the section breaks require.
    blocks.insert(blocks.end() - 1, DocBlock(std::move(t)));
    TypeParagraph();
}

namespace {

// Left and right cell margins of the table style, and the narrow ones of a wide table,
// in twips each.
constexpr int kCellMargin = 108;
// 29 twips are about 0.5 mm against 1.9 mm for the normal margin. With two margins to a cell, the
// switch frees 158 twips, about 2.8 mm, in each column.
constexpr int kNarrowCellMargin = 29;
// In points. Once the type cannot shrink further, a table still too wide is split into blocks of
// columns.
constexpr double kSmallestSize = 6;

// Widest whole text and widest unbreakable piece (a word of a caption or a text; a
// number is one piece) of a column, in twips at the table's size times `scale`.
struct ColumnNeed {
    // Both figures leave out the cell margins, which the layout code adds as twice the margin per
    // column. A column with no text at all keeps 0 in both and gets just its margins as the least
    // width.
    double whole = 0;
    double piece = 0;
};

// The width in points becomes twips by 20, then gets 6 percent and one point of slack. An advance
// of 50 points gives 50 * 20 * 1.06 + 20 = 1080 twips.
double textTwips(const RunStyle& style, double size, const QString& text) {
    // At 72 dots per inch a point is a dot: the metrics come in points.
    static QImage device = [] {
        // One pixel is enough, as nothing is painted: the image serves for its resolution, 2835
        // dots per metre being 72 per inch. It is built on the first call and kept.
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(2835);
        i.setDotsPerMeterY(2835);
        return i;
    }();
    QFont f(style.font);
    f.setPointSizeF(size);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    // The word processor's font may run a little wider than the one measured here.
    return QFontMetricsF(f, &device).horizontalAdvance(text) * 20.0 * 1.06 + 20;
}

// The first row fixes the number of columns. A shorter row adds nothing to the columns it lacks,
// and cells beyond that number are not measured.
std::vector<ColumnNeed> columnNeeds(const DocTable& t, double scale) {
    const size_t columns = t.rows.front().size();
    std::vector<ColumnNeed> need(columns);
    for (const auto& row : t.rows)
        for (size_t c = 0; c < columns && c < row.size(); ++c) {
            const DocCell& cell = row[c];
            if (cell.text.isEmpty()) continue;
            const double size = cell.style.size * scale;
            const double whole = textTwips(cell.style, size, cell.text);
            // Without wrapping the piece is the whole text, inner spaces included, so a number
            // with grouped digits is not measured by its parts. With wrapping it is the longest
            // word between plain spaces; a non-breaking space does not divide words.
            double piece = whole;
            if (cell.wraps) {
                piece = 0;
                for (const QString& w : cell.text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    piece = std::max(piece, textTwips(cell.style, size, w));
            }
            need[c].whole = std::max(need[c].whole, whole);
            need[c].piece = std::max(need[c].piece, piece);
        }
    return need;
}

// The columns of the blocks: all in one, or as many as fit the width after the key
// columns, block after block.
std::vector<std::vector<int>> columnBlocks(const std::vector<ColumnNeed>& need, int keys,
                                           int margin, double width) {
    const int columns = static_cast<int>(need.size());
    // At least one column stays outside the keys, so a table of one column has none. The upper
    // bound would be negative without columns; LayOutTable returns before that can happen.
    keys = std::clamp(keys, 0, columns - 1);
    auto least = [&](int c) { return need[static_cast<size_t>(c)].piece + 2 * margin; };
    double keyWidth = 0;
    std::vector<int> key;
    for (int c = 0; c < keys; ++c) {
        key.push_back(c);
        keyWidth += least(c);
    }
    // Blocks are filled greedily, and each starts with the key columns so that its rows can be
    // told apart. With width 9000, one key of 1000 and five columns of 2500, the first block takes
    // three columns (8500); a fourth would make 11000, so the other two follow the repeated key in
    // a second block (6000).
    std::vector<std::vector<int>> blocks{key};
    double used = keyWidth;
    for (int c = keys; c < columns; ++c) {
        // A block holds at least one column besides the keys, however wide.
        if (used + least(c) > width && static_cast<int>(blocks.back().size()) > keys) {
            blocks.push_back(key);
            used = keyWidth;
        }
        blocks.back().push_back(c);
        used += least(c);
    }
    return blocks;
}

// Every column of the block gets its unbreakable least; what is left of the width goes
// to the columns whose whole texts want more, then evenly.
std::vector<int> blockWidths(const std::vector<int>& block, const std::vector<ColumnNeed>& need,
                             int margin, double width) {
    std::vector<double> w;
    double used = 0, wanted = 0;
    for (int c : block) {
        const ColumnNeed& n = need[static_cast<size_t>(c)];
        w.push_back(n.piece + 2 * margin);
        used += w.back();
        wanted += std::max(0.0, n.whole - n.piece);
    }
    // Nothing is spare when the least widths already exceed the page. The block is then wider than
    // the text area; its pieces are not squeezed.
    double spare = std::max(0.0, width - used);
    if (wanted > 0) {
        // When the columns want more than there is, each gets the same fraction of its wish: 4000
        // spare against 8000 wanted gives half to each and leaves nothing. With 4000 against 1000
        // the wishes are met in full, and the remaining 3000 are spread evenly below.
        const double share = std::min(1.0, spare / wanted);
        for (size_t i = 0; i < block.size(); ++i) {
            const ColumnNeed& n = need[static_cast<size_t>(block[i])];
            const double extra = std::max(0.0, n.whole - n.piece) * share;
            w[i] += extra;
            spare -= extra;
        }
    }
    std::vector<int> out;
    // Whole twips, rounded down so that the block stays within the width; never below
    // the least, which was measured with room to spare.
    for (double v : w)
        out.push_back(static_cast<int>(std::floor(v + spare / static_cast<double>(w.size()))));
    return out;
}

}  // namespace

// Counts the leading columns whose field is N or M and stops at the first other one, so N, M, X
// gives 2. The result is at least 1: without such a leading column, the first column is the one
// repeated in each block.
int KeyColumns(const QList<ShownColumn>& columns) {
    int keys = 0;
    while (keys < columns.size() &&
           (columns[keys].field.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 ||
            columns[keys].field.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0))
        ++keys;
    return std::max(keys, 1);
}

// Tries the mildest remedy first: narrow margins, then smaller type, then several blocks of
// columns. A table without rows or columns gets a layout with no blocks.
DocTableLayout LayOutTable(const DocTable& t, double textWidthCm) {
    DocTableLayout out;
    if (t.rows.empty() || t.rows.front().empty()) return out;
    const double base = t.rows.front().front().style.size;
    out.fontSize = base;
    // Centimetres to twips: 17 cm are about 9638.
    const double width = textWidthCm / 2.54 * 1440.0;
    std::vector<ColumnNeed> need = columnNeeds(t, 1);
    // The lambda reads the margin and the needs by reference, so each call below sees the values
    // as they have been changed since.
    auto least = [&] {
        double sum = 0;
        for (const ColumnNeed& n : need) sum += n.piece + 2 * out.cellMargin;
        return sum;
    };
    if (least() > width) out.cellMargin = kNarrowCellMargin;
    // Half points are what the file can say; step down until the pieces fit.
    while (least() > width && out.fontSize - 0.5 >= kSmallestSize) {
        // The texts are measured again at the new size instead of scaling the old figures, because
        // the slack of one point per text does not shrink with the type. From size 8 there are at
        // most four steps: 7.5, 7, 6.5 and 6.
        out.fontSize -= 0.5;
        need = columnNeeds(t, out.fontSize / base);
    }
    // If the least widths fit together, this yields a single block with all the columns.
    for (std::vector<int>& columns : columnBlocks(need, t.keyColumns, out.cellMargin, width)) {
        // The widths must be computed before the next line, which moves the column list away.
        std::vector<int> widths = blockWidths(columns, need, out.cellMargin, width);
        out.blocks.push_back({std::move(columns), std::move(widths)});
    }
    return out;
}

// --- The .docx file ---

namespace {

// Elements are written by these namespace names, and write() binds a prefix to each. They are
// fixed by the format: a reader recognises an element by its namespace, not by its prefix.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kR = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kWp = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
const QString kA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kPic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");

// A twip is 1/1440 inch, so 21 cm give 11906.
int twips(double cm) { return static_cast<int>(std::lround(cm / 2.54 * 1440.0)); }
// Drawings are measured in English Metric Units, 360000 to the centimetre: 16 cm give 5760000.
qint64 emu(double cm) { return std::llround(cm * 360000.0); }

// Characters XML cannot carry are left out; tabs and line breaks become Word's own.
QString xmlSafe(const QString& s) {
    // The carriage return is dropped as well, so CR LF ends up as one line break. Surrogate pairs
    // pass, since both of their halves lie above 0x20.
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n') out += c;
    return out;
}

// Writes the main document part into the byte array given to the constructor, which must outlive
// the object. Meant for one document: the pictures are numbered in the order they are met, and
// WriteDocx builds the relationships and file names from the same numbers.
class DocumentXml {
public:
    explicit DocumentXml(QByteArray& out) : x_(&out) {}

    void write(const WordDocument& doc) {
        x_.writeStartDocument(QStringLiteral("1.0"), true);
        // Namespaces declared before the first element is opened are placed on that element, so
        // the prefixes hold for the whole document.
        x_.writeNamespace(kW, QStringLiteral("w"));
        x_.writeNamespace(kR, QStringLiteral("r"));
        x_.writeNamespace(kWp, QStringLiteral("wp"));
        x_.writeNamespace(kA, QStringLiteral("a"));
        x_.writeNamespace(kPic, QStringLiteral("pic"));
        x_.writeStartElement(kW, QStringLiteral("document"));
        x_.writeStartElement(kW, QStringLiteral("body"));
        const auto& sections = doc.Sections();
        for (size_t s = 0; s < sections.size(); ++s) {
            const DocSection& section = sections[s];
            const bool last = s + 1 == sections.size();
            for (size_t b = 0; b < section.blocks.size(); ++b) {
                // The format keeps the settings of a section in the properties of its last
                // paragraph, except for the last section, whose settings stand directly in the
                // body after all blocks. Hence the pointer is set just for the final block of an
                // earlier section, and that block has to be a paragraph.
                const PageGeometry* ends =
                    !last && b + 1 == section.blocks.size() ? &section.page : nullptr;
                if (const auto* p = std::get_if<DocParagraph>(&section.blocks[b]))
                    paragraph(*p, ends, section.page);
                else
                    table(std::get<DocTable>(section.blocks[b]), section.page);
            }
            if (last) sectPr(section.page);
        }
        x_.writeEndElement();
        x_.writeEndElement();
        x_.writeEndDocument();
    }

    // Filled by picture() and complete once write() has returned. The image at index i has number
    // i + 1 in the document.
    std::vector<QImage> images;

private:
    // The stream writer leaves an empty element open to attributes until the next content is
    // written, so its attributes must follow the call at once. The methods below count on this
    // too.
    void val(const QString& name, const QString& value) {
        x_.writeEmptyElement(kW, name);
        x_.writeAttribute(kW, QStringLiteral("val"), value);
    }

    // The children follow the order the schema demands: type, size, margins. The orientation
    // attribute does not swap the sides, so the geometry of a landscape page has to bring its
    // width and height already turned.
    void sectPr(const PageGeometry& g) {
        x_.writeStartElement(kW, QStringLiteral("sectPr"));
        x_.writeEmptyElement(kW, QStringLiteral("type"));
        x_.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("nextPage"));
        x_.writeEmptyElement(kW, QStringLiteral("pgSz"));
        x_.writeAttribute(kW, QStringLiteral("w"), QString::number(twips(g.width)));
        x_.writeAttribute(kW, QStringLiteral("h"), QString::number(twips(g.height)));
        if (g.landscape) x_.writeAttribute(kW, QStringLiteral("orient"), QStringLiteral("landscape"));
        x_.writeEmptyElement(kW, QStringLiteral("pgMar"));
        x_.writeAttribute(kW, QStringLiteral("top"), QString::number(twips(g.top)));
        x_.writeAttribute(kW, QStringLiteral("right"), QString::number(twips(g.right)));
        x_.writeAttribute(kW, QStringLiteral("bottom"), QString::number(twips(g.bottom)));
        x_.writeAttribute(kW, QStringLiteral("left"), QString::number(twips(g.left)));
        x_.writeAttribute(kW, QStringLiteral("header"), QString::number(twips(1.25)));
        x_.writeAttribute(kW, QStringLiteral("footer"), QString::number(twips(1.25)));
        x_.writeAttribute(kW, QStringLiteral("gutter"), QStringLiteral("0"));
        x_.writeEndElement();
    }

    static QString jc(DocAlign a) {
        switch (a) {
            case DocAlign::Left: return QStringLiteral("left");
            case DocAlign::Center: return QStringLiteral("center");
            case DocAlign::Right: return QStringLiteral("right");
        }
        return QStringLiteral("left");
    }

    // The order shading, spacing, alignment, section settings is the schema's, and a new property
    // has to be put in its proper place among them. Zero spacing is written out for each
    // paragraph, whatever the defaults say.
    void pPr(DocAlign align, bool shaded, const PageGeometry* endsSection) {
        x_.writeStartElement(kW, QStringLiteral("pPr"));
        if (shaded) {
            x_.writeEmptyElement(kW, QStringLiteral("shd"));
            x_.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("pct10"));
            x_.writeAttribute(kW, QStringLiteral("color"), QStringLiteral("auto"));
            x_.writeAttribute(kW, QStringLiteral("fill"), QStringLiteral("auto"));
        }
        x_.writeEmptyElement(kW, QStringLiteral("spacing"));
        x_.writeAttribute(kW, QStringLiteral("before"), QStringLiteral("0"));
        x_.writeAttribute(kW, QStringLiteral("after"), QStringLiteral("0"));
        val(QStringLiteral("jc"), jc(align));
        if (endsSection) sectPr(*endsSection);
        x_.writeEndElement();
    }

    // The font is named for all four character ranges, so that Cyrillic and Latin letters come out
    // in the same one.
    void rPr(const RunStyle& s) {
        x_.writeStartElement(kW, QStringLiteral("rPr"));
        x_.writeEmptyElement(kW, QStringLiteral("rFonts"));
        for (const char* a : {"ascii", "hAnsi", "cs", "eastAsia"})
            x_.writeAttribute(kW, QLatin1String(a), s.font);
        if (s.bold) x_.writeEmptyElement(kW, QStringLiteral("b"));
        if (s.italic) x_.writeEmptyElement(kW, QStringLiteral("i"));
        // Sizes are stored in half points: 7.5 becomes 15. This is why the layout shrinks the type
        // in steps of 0.5.
        const QString half = QString::number(std::lround(s.size * 2));
        val(QStringLiteral("sz"), half);
        val(QStringLiteral("szCs"), half);
        x_.writeEndElement();
    }

    // Tabs and line breaks are elements of their own inside the run, so the text is cut around
    // them: a, tab, b becomes a text element, a tab element and another text element, all in one
    // style.
    void run(const DocRun& r) {
        x_.writeStartElement(kW, QStringLiteral("r"));
        rPr(r.style);
        QString piece;
        auto flush = [&] {
            if (piece.isEmpty()) return;
            x_.writeStartElement(kW, QStringLiteral("t"));
            // Without this attribute a reader may drop the blanks at the ends of a piece, and
            // words divided between two runs would stick together.
            x_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            x_.writeCharacters(piece);
            x_.writeEndElement();
            piece.clear();
        };
        for (QChar c : xmlSafe(r.text)) {
            if (c == u'\t' || c == u'\n') {
                flush();
                x_.writeEmptyElement(kW, c == u'\t' ? QStringLiteral("tab") : QStringLiteral("br"));
            } else if (c != u'\r') {
                piece += c;
            }
        }
        flush();
        x_.writeEndElement();
    }

    // Storing the image first makes its number the new length of the list, so the first picture is
    // 1. A picture used twice is stored twice, under two numbers.
    void picture(const DocPicture& pic) {
        images.push_back(pic.image);
        const int n = static_cast<int>(images.size());
        // The size appears both in the inline extent and in the shape's own transform. Sharing the
        // strings keeps the two equal.
        const QString cx = QString::number(emu(pic.widthCm)), cy = QString::number(emu(pic.heightCm));
        x_.writeStartElement(kW, QStringLiteral("r"));
        x_.writeStartElement(kW, QStringLiteral("drawing"));
        x_.writeStartElement(kWp, QStringLiteral("inline"));
        for (const char* d : {"distT", "distB", "distL", "distR"}) x_.writeAttribute(QLatin1String(d), QStringLiteral("0"));
        x_.writeEmptyElement(kWp, QStringLiteral("extent"));
        x_.writeAttribute(QStringLiteral("cx"), cx);
        x_.writeAttribute(QStringLiteral("cy"), cy);
        x_.writeEmptyElement(kWp, QStringLiteral("docPr"));
        x_.writeAttribute(QStringLiteral("id"), QString::number(n));
        x_.writeAttribute(QStringLiteral("name"), QStringLiteral("Рисунок %1").arg(n));
        x_.writeStartElement(kWp, QStringLiteral("cNvGraphicFramePr"));
        x_.writeEmptyElement(kA, QStringLiteral("graphicFrameLocks"));
        x_.writeAttribute(QStringLiteral("noChangeAspect"), QStringLiteral("1"));
        x_.writeEndElement();
        x_.writeStartElement(kA, QStringLiteral("graphic"));
        x_.writeStartElement(kA, QStringLiteral("graphicData"));
        x_.writeAttribute(QStringLiteral("uri"), kPic);
        x_.writeStartElement(kPic, QStringLiteral("pic"));
        x_.writeStartElement(kPic, QStringLiteral("nvPicPr"));
        x_.writeEmptyElement(kPic, QStringLiteral("cNvPr"));
        x_.writeAttribute(QStringLiteral("id"), QString::number(n));
        x_.writeAttribute(QStringLiteral("name"), QStringLiteral("image%1.png").arg(n));
        x_.writeEmptyElement(kPic, QStringLiteral("cNvPicPr"));
        x_.writeEndElement();
        x_.writeStartElement(kPic, QStringLiteral("blipFill"));
        x_.writeEmptyElement(kA, QStringLiteral("blip"));
        // The identifier has to be the one documentRels writes for the same number, or the picture
        // has no data to show.
        x_.writeAttribute(kR, QStringLiteral("embed"), QStringLiteral("rIdImage%1").arg(n));
        x_.writeStartElement(kA, QStringLiteral("stretch"));
        x_.writeEmptyElement(kA, QStringLiteral("fillRect"));
        x_.writeEndElement();
        x_.writeEndElement();
        x_.writeStartElement(kPic, QStringLiteral("spPr"));
        x_.writeStartElement(kA, QStringLiteral("xfrm"));
        x_.writeEmptyElement(kA, QStringLiteral("off"));
        x_.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
        x_.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
        x_.writeEmptyElement(kA, QStringLiteral("ext"));
        x_.writeAttribute(QStringLiteral("cx"), cx);
        x_.writeAttribute(QStringLiteral("cy"), cy);
        x_.writeEndElement();
        x_.writeStartElement(kA, QStringLiteral("prstGeom"));
        x_.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
        x_.writeEmptyElement(kA, QStringLiteral("avLst"));
        x_.writeEndElement();
        x_.writeEndElement();  // spPr
        x_.writeEndElement();  // pic
        x_.writeEndElement();  // graphicData
        x_.writeEndElement();  // graphic
        x_.writeEndElement();  // inline
        x_.writeEndElement();  // drawing
        x_.writeEndElement();  // r
    }

    // A non-null endsSection makes this paragraph the last of its section. Runs and pictures are
    // written in the order they were added, so a picture flows with the text around it.
    void paragraph(const DocParagraph& p, const PageGeometry* endsSection, const PageGeometry&) {
        x_.writeStartElement(kW, QStringLiteral("p"));
        pPr(p.align, p.shaded, endsSection);
        for (const auto& part : p.content) {
            if (const auto* r = std::get_if<DocRun>(&part))
                run(*r);
            else
                picture(std::get<DocPicture>(part));
        }
        x_.writeEndElement();
    }

    void border(const QString& side) {
        x_.writeEmptyElement(kW, side);
        // A single line; the size counts eighths of a point, so 4 is half a point.
        x_.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("single"));
        x_.writeAttribute(kW, QStringLiteral("sz"), QStringLiteral("4"));
        x_.writeAttribute(kW, QStringLiteral("space"), QStringLiteral("0"));
        x_.writeAttribute(kW, QStringLiteral("color"), QStringLiteral("auto"));
    }

    void table(const DocTable& t, const PageGeometry& page) {
        const size_t columns = t.rows.empty() ? 0 : t.rows.front().size();
        // Without columns nothing is written, and the code below can take the first cell of the
        // first row for granted.
        if (columns == 0) return;
        // The layout is made for the text width of this section, so the same table can be split on
        // a portrait page and stay whole on a landscape one.
        const DocTableLayout layout = LayOutTable(t, page.textWidth());
        // Relates the chosen size to the first caption's: size 8 laid out at 6.5 gives 0.8125. The
        // lower bound of 1 keeps the divisor away from zero.
        const double scale = layout.fontSize / std::max(1.0, t.rows.front().front().style.size);
        for (size_t b = 0; b < layout.blocks.size(); ++b) {
            // Two tables in a row would run together: an empty paragraph parts them.
            if (b > 0) {
                x_.writeStartElement(kW, QStringLiteral("p"));
                pPr(DocAlign::Left, false, nullptr);
                x_.writeEndElement();
            }
            block(t, layout.blocks[b], layout.cellMargin, scale);
        }
    }

    void block(const DocTable& t, const DocColumnBlock& columns, int cellMargin, double scale) {
        // The sum of the rounded column widths, not the page width, so that the table width agrees
        // with its grid.
        int total = 0;
        for (int w : columns.widths) total += w;
        x_.writeStartElement(kW, QStringLiteral("tbl"));
        x_.writeStartElement(kW, QStringLiteral("tblPr"));
        x_.writeEmptyElement(kW, QStringLiteral("tblW"));
        x_.writeAttribute(kW, QStringLiteral("w"), QString::number(total));
        x_.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
        x_.writeStartElement(kW, QStringLiteral("tblBorders"));
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
            border(QLatin1String(side));
        x_.writeEndElement();
        x_.writeEmptyElement(kW, QStringLiteral("tblLayout"));
        // Fixed layout makes the word processor keep the measured widths instead of fitting the
        // columns to their contents again.
        x_.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("fixed"));
        // The normal margin comes from the default table style in kStyles, so just a different one
        // is written. If kCellMargin changes, the 108 in that style must change with it.
        if (cellMargin != kCellMargin) {
            x_.writeStartElement(kW, QStringLiteral("tblCellMar"));
            for (const char* side : {"left", "right"}) {
                x_.writeEmptyElement(kW, QLatin1String(side));
                x_.writeAttribute(kW, QStringLiteral("w"), QString::number(cellMargin));
                x_.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
            }
            x_.writeEndElement();
        }
        x_.writeEndElement();
        x_.writeStartElement(kW, QStringLiteral("tblGrid"));
        for (int w : columns.widths) {
            x_.writeEmptyElement(kW, QStringLiteral("gridCol"));
            x_.writeAttribute(kW, QStringLiteral("w"), QString::number(w));
        }
        x_.writeEndElement();
        for (size_t r = 0; r < t.rows.size(); ++r) {
            x_.writeStartElement(kW, QStringLiteral("tr"));
            // A row stays whole on one page; the caption row heads every page.
            x_.writeStartElement(kW, QStringLiteral("trPr"));
            x_.writeEmptyElement(kW, QStringLiteral("cantSplit"));
            if (r == 0) x_.writeEmptyElement(kW, QStringLiteral("tblHeader"));
            x_.writeEndElement();
            for (size_t i = 0; i < columns.columns.size(); ++i) {
                const auto c = static_cast<size_t>(columns.columns[i]);
                // A row shorter than the block's columns gives a null cell, which is still
                // written, empty and left-aligned, so that the later cells stay under their
                // captions.
                const DocCell* cell = c < t.rows[r].size() ? &t.rows[r][c] : nullptr;
                x_.writeStartElement(kW, QStringLiteral("tc"));
                x_.writeStartElement(kW, QStringLiteral("tcPr"));
                x_.writeEmptyElement(kW, QStringLiteral("tcW"));
                x_.writeAttribute(kW, QStringLiteral("w"), QString::number(columns.widths[i]));
                x_.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
                // A number is never wrapped, also where a reader lays the table out anew.
                if (cell && !cell->wraps) x_.writeEmptyElement(kW, QStringLiteral("noWrap"));
                x_.writeEndElement();
                // The format requires a paragraph in every cell, so an empty cell gets one without
                // runs.
                x_.writeStartElement(kW, QStringLiteral("p"));
                pPr(cell ? cell->align : DocAlign::Left, false, nullptr);
                if (cell && !cell->text.isEmpty()) {
                    RunStyle style = cell->style;
                    // The scale is applied to a copy, so the stored table keeps its own sizes and
                    // writing the document again gives the same result.
                    style.size *= scale;
                    run({cell->text, style});
                }
                x_.writeEndElement();
                x_.writeEndElement();
            }
            x_.writeEndElement();
        }
        x_.writeEndElement();
    }

    QXmlStreamWriter x_;
};

// Content types go by file extension, with exceptions for the two parts named here. The names must
// match those WriteDocx gives the parts; pictures need no entry of their own, since the png
// default covers them.
const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/></Types>)";

// The entry point of the package: a reader finds the main document through this relationship.
const char kPackageRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)";

// Russian as the text's language, so spelling and hyphenation follow it.
const char kStyles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:cs="Times New Roman" w:eastAsia="Times New Roman"/><w:sz w:val="20"/><w:szCs w:val="20"/><w:lang w:val="ru-RU" w:eastAsia="ru-RU" w:bidi="ar-SA"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style><w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style></w:styles>)";

// Targets are relative to the word folder, where the document part lies. The pictures are numbered
// from 1, like the identifiers DocumentXml::picture() writes.
QByteArray documentRels(size_t images) {
    QByteArray rels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rIdStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
    for (size_t i = 1; i <= images; ++i)
        rels += QStringLiteral(R"(<Relationship Id="rIdImage%1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image%1.png"/>)")
                    .arg(i)
                    .toUtf8();
    rels += "</Relationships>";
    return rels;
}

// The caller takes an empty array as the sign that the image could not be encoded.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The container made in memory: the file is then written in one piece, and a failure
// of the disk is told by the system's own error number.
bool zipParts(const std::list<std::pair<QByteArray, QByteArray>>& parts, QByteArray& out) {
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &e);
    zip_error_fini(&e);
    if (!buffer) return false;
    // Closing or discarding the archive drops its own reference to the buffer. The extra one taken
    // here keeps the packed bytes readable afterwards, until the zip_source_free at the end.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    bool ok = archive != nullptr;
    for (auto part = parts.begin(); ok && part != parts.end(); ++part) {
        const auto& [name, data] = *part;
        // The final 0 tells libzip not to free the data: the bytes remain the property of the
        // parts list and are used in place, not copied.
        zip_source_t* source =
            zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        ok = source && zip_file_add(archive, name.constData(), source,
                                    ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
        // After a successful add the source belongs to the archive. It is freed here just when the
        // add has failed, as otherwise it would be released twice.
        if (!ok && source) zip_source_free(source);
    }
    if (archive) {
        // The packing itself happens in zip_close, so its result decides the success. After an
        // earlier failure the archive is discarded without being written.
        if (ok)
            ok = zip_close(archive) == 0;
        else
            zip_discard(archive);
    }
    zip_stat_t st;
    // The buffer is opened as the last condition, so ok being true means it is open, and the close
    // below is paired with it.
    ok = ok && zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
         zip_source_open(buffer) == 0;
    if (ok) {
        out.resize(static_cast<qsizetype>(st.size));
        // A short read counts as a failure: a truncated archive would not open.
        ok = zip_source_read(buffer, out.data(), st.size) == static_cast<zip_int64_t>(st.size);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return ok;
}

}  // namespace

// On failure returns false with a reason for the user in error; on success error is left
// untouched. The path is not used until the whole package is ready in memory, so a failure in
// encoding or packing does not affect a file already there.
bool WriteDocx(const WordDocument& document, const QString& path, QString& error) {
    QByteArray body;
    DocumentXml xml(body);
    xml.write(document);

    // The parts stay alive until the archive is closed: libzip reads them then.
    std::list<std::pair<QByteArray, QByteArray>> parts;
    parts.emplace_back("[Content_Types].xml", kContentTypes);
    parts.emplace_back("_rels/.rels", kPackageRels);
    parts.emplace_back("word/document.xml", body);
    parts.emplace_back("word/styles.xml", kStyles);
    // Depends on xml.write having run above: before that the image list is empty, and the pictures
    // would have no relationships.
    parts.emplace_back("word/_rels/document.xml.rels", documentRels(xml.images.size()));
    for (size_t i = 0; i < xml.images.size(); ++i) {
        QByteArray image = png(xml.images[i]);
        if (image.isEmpty()) {
            error = QStringLiteral("рисунок не записан");
            return false;
        }
        // Index i becomes number i + 1, the name that documentRels gives as the target.
        parts.emplace_back(QStringLiteral("word/media/image%1.png").arg(i + 1).toUtf8(), std::move(image));
    }

    QByteArray zipped;
    if (!zipParts(parts, zipped)) {
        error = QStringLiteral("документ не упакован");
        return false;
    }
    forms::WholeFile file(path);
    if (!file.Write(zipped)) {
        error = file.ReasonText();
        return false;
    }
    return true;
}

}  // namespace exchange
