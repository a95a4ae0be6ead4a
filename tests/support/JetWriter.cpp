/*
 * Copies tables out of a SQLite database and writes them as a Jet 4 file, built page by page in
 * memory. TablesOf reads columns and rows; WriteJet4 takes the header page from an existing Jet 4
 * file and hands it with the tables to a Writer. There, a page's number is its index in `pages_`.
 * Rows are laid first, then the usage maps, which need the list of data pages, then the table
 * definitions, which need row counts and map pointers. The caller gets back the page numbers of
 * each value that was too long to stay in its row.
 */
#include "support/JetWriter.h"

#include <QDateTime>
#include <QFile>
#include <cstring>
#include <stdexcept>

#include "dao/Database.h"
#include "dao/Recordset.h"
#include "dao/Statement.h"

namespace testsupport {

namespace {

constexpr int kPage = kJetPageSize;
constexpr int kDataHeader = 14;   // type, flags, free space, owner, unknown, row count
constexpr int kInlineLimit = 64;  // longer values go to long-value pages
// What one page can carry of a long value after the page header, one row offset (2) and the
// pointer to the next piece (4). With pages of 4096 bytes that is 4076.
constexpr int kChainPiece = kPage - kDataHeader - 2 - 4;

// Column types of the format.
enum : quint8 {
    Bool = 1,
    Byte = 2,
    Int = 3,
    Long = 4,
    Float = 6,
    Double = 7,
    DateTime = 8,
    Text = 10,
    Ole = 11
};

using Page = QByteArray;

// Low byte first, written in place: `b` must already reach to at + 2. Bits above the sixteenth are
// dropped.
void put16(QByteArray& b, int at, quint32 v) {
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>((v >> 8) & 0xff);
}
void put32(QByteArray& b, int at, quint32 v) {
    put16(b, at, v & 0xffff);
    put16(b, at + 2, v >> 16);
}
void append16(QByteArray& b, quint32 v) {
    b.append(2, '\0');
    put16(b, static_cast<int>(b.size()) - 2, v);
}
void append32(QByteArray& b, quint32 v) {
    b.append(4, '\0');
    put32(b, static_cast<int>(b.size()) - 4, v);
}
// Two bytes for each UTF-16 unit, without a terminator.
QByteArray ucs2(const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

quint8 jetType(dao::FieldType t) {
    switch (t) {
        case dao::FieldType::Boolean:
            return Bool;
        case dao::FieldType::Byte:
            return Byte;
        case dao::FieldType::Integer:
            return Int;
        case dao::FieldType::Long:
            return Long;
        case dao::FieldType::Single:
            return Float;
        case dao::FieldType::Double:
            return Double;
        case dao::FieldType::Date:
            return DateTime;
        case dao::FieldType::Binary:
            return Ole;
        case dao::FieldType::Text:
            return Text;
    }
    return Text;
}

// Bool gets 0 bytes because its value is kept in the row's null mask. Text and Ole get 0 as well,
// so isFixed, not a size of 0, tells the two kinds apart.
int fixedSize(quint8 type) {
    switch (type) {
        case Byte:
            return 1;
        case Int:
            return 2;
        case Long:
        case Float:
            return 4;
        case Double:
        case DateTime:
            return 8;
        default:
            return 0;
    }
}
bool isFixed(quint8 type) { return type != Text && type != Ole; }

// A page of rows: rows laid from the end of the page towards its head.
class RowPage {
public:
    // Bytes 4 to 7 name the page that defines the owning table, or hold the mark LVAL on a page of
    // long values.
    RowPage(quint32 owner, bool longValues) : page_(kPage, '\0') {
        page_[0] = 0x01;
        page_[1] = 0x01;
        if (longValues)
            std::memcpy(page_.data() + 4, "LVAL", 4);
        else
            put32(page_, 4, owner);
    }
    // A new row needs its bytes and a 2-byte offset entry. An empty page of 4096 takes a row of up
    // to 4096 - 14 - 2 = 4080 bytes, just what a full chain piece with its pointer needs. At most
    // 255 rows keep the row index within the low byte of a row pointer.
    bool fits(qsizetype size) const {
        return rows_ < 255 && top_ - size >= kDataHeader + 2 * (rows_ + 1);
    }
    // Does not check the room; ask fits() first. On an empty page of 4096, a 100-byte row starts
    // at 3996, that offset goes to byte 14, and 3996 - 14 - 2 = 3980 bytes are left free. Returns
    // the row's index on the page.
    int add(const QByteArray& row) {
        top_ -= static_cast<int>(row.size());
        std::memcpy(page_.data() + top_, row.constData(), static_cast<size_t>(row.size()));
        put16(page_, kDataHeader + 2 * rows_, static_cast<quint32>(top_));
        ++rows_;
        put16(page_, 12, static_cast<quint32>(rows_));
        put16(page_, 2, static_cast<quint32>(top_ - kDataHeader - 2 * rows_));
        return rows_ - 1;
    }
    const Page& page() const { return page_; }
    int rows() const { return rows_; }

private:
    Page page_;
    int top_ = kPage;
    int rows_ = 0;
};

// What is known of one table while the file is built: layRows fills in the data pages and the row
// count, layMaps the two map pointers, and definition() reads them all.
struct Laid {
    std::vector<JetColumn> columns;
    quint32 tdef = 0;
    std::vector<quint32> dataPages;
    quint32 rows = 0;
    quint32 map = 0, freeMap = 0;  // row pointers
    bool system = false;
};

class Writer {
public:
    explicit Writer(const QByteArray& header) { pages_.push_back(header); }

    // The first 3 + tables.size() pages are reserved before any row is laid, so definitions have
    // fixed numbers and everything added later follows them. With two tables, the definitions are
    // pages 3 and 4 and the first added page is 5.
    std::vector<std::vector<quint32>> write(const QString& path,
                                            const std::vector<JetTable>& tables) {
        // Page 1 holds the usage maps, page 2 the catalogue's definition, then one
        // definition page for every table.
        pages_.resize(3 + tables.size());
        // Entry 0 is the catalogue, so table t is found at laid[t + 1].
        std::vector<Laid> laid(tables.size() + 1);
        laid[0].columns = {{"Id", dao::FieldType::Long},        {"ParentId", dao::FieldType::Long},
                           {"Name", dao::FieldType::Text, 128}, {"Type", dao::FieldType::Integer},
                           {"Flags", dao::FieldType::Long},     {"LvProp", dao::FieldType::Binary}};
        laid[0].tdef = 2;
        laid[0].system = true;
        std::vector<std::vector<QVariant>> catalog;
        for (size_t t = 0; t < tables.size(); ++t) {
            laid[t + 1].columns = tables[t].columns;
            laid[t + 1].tdef = static_cast<quint32>(3 + t);
            // The values must stand in the order of the catalogue's columns above. The Id is the
            // number of the page with the table's definition.
            catalog.push_back({qint64(laid[t + 1].tdef), qint64(0), tables[t].name, qint64(1),
                               qint64(0), QVariant()});
        }
        layRows(laid[0], catalog);
        for (size_t t = 0; t < tables.size(); ++t) layRows(laid[t + 1], tables[t].rows);
        // Must come after all layRows calls, as a map covers the finished list of data pages, and
        // before definition(), which stores the pointers to the maps.
        layMaps(laid);
        for (const Laid& l : laid) pages_[l.tdef] = definition(l);

        QFile f(path);
        // The file is opened only now, so a row or definition that is too long throws before an
        // existing file is truncated.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the Jet file");
        for (const Page& p : pages_) f.write(p);
        return chains_;
    }

private:
    quint32 newPage(const Page& p) {
        pages_.push_back(p);
        return static_cast<quint32>(pages_.size() - 1);
    }

    // Fills one page at a time and stores it when the next row does not fit. row() may add
    // long-value pages in between, so a table's data pages have rising numbers but need not be
    // adjacent.
    void layRows(Laid& l, const std::vector<std::vector<QVariant>>& rows) {
        RowPage page(l.tdef, false);
        auto flush = [&] {
            // An empty page is not stored, so a table without rows has no data pages at all.
            if (page.rows() == 0) return;
            l.dataPages.push_back(newPage(page.page()));
            page = RowPage(l.tdef, false);
        };
        for (const auto& r : rows) {
            const QByteArray packed = row(l.columns, r);
            if (!page.fits(packed.size())) flush();
            // Still no room after the flush means that the row is too long even for an empty page.
            if (!page.fits(packed.size())) throw std::runtime_error("row too long for a page");
            page.add(packed);
            ++l.rows;
        }
        flush();
    }

    // One row in the format's layout: column count, fixed columns, variable ones, their
    // end and offsets (last first), their count, the null mask.
    QByteArray row(const std::vector<JetColumn>& columns, const std::vector<QVariant>& values) {
        const int n = static_cast<int>(columns.size());
        QByteArray out;
        append16(out, static_cast<quint32>(n));
        // One bit for each column, lowest bit first, set when the column has a value. Nine columns
        // take two bytes, and column 8 is bit 0 of the second.
        QByteArray mask((n + 7) / 8, '\0');
        auto present = [&](int i) {
            mask[i / 8] = static_cast<char>(mask[i / 8] | (1 << (i % 8)));
        };
        for (int i = 0; i < n; ++i) {
            const quint8 type = jetType(columns[i].type);
            if (!isFixed(type)) continue;
            const QVariant& v = values[static_cast<size_t>(i)];
            QByteArray field(fixedSize(type), '\0');
            // A null still takes up its zero bytes, because definition() gives every fixed column
            // one offset that holds for all rows.
            if (!dao::IsNull(v)) {
                if (type == Bool) {
                    // For a Boolean the mask bit is the value itself, so null and false are stored
                    // alike.
                    if (v.toLongLong() != 0) present(i);
                } else {
                    present(i);
                    fixed(type, v, field);
                }
            }
            out += field;
        }
        std::vector<quint32> offsets;
        for (int i = 0; i < n; ++i) {
            const quint8 type = jetType(columns[i].type);
            if (isFixed(type)) continue;
            // Recorded for a null too: the next column then starts at the same offset, which gives
            // the null a length of zero.
            offsets.push_back(static_cast<quint32>(out.size()));
            const QVariant& v = values[static_cast<size_t>(i)];
            if (dao::IsNull(v)) continue;
            present(i);
            out += type == Text ? ucs2(v.toString()) : longValue(v.toByteArray());
        }
        // With a Long and the texts "ab" and "c", the count and the Long fill bytes 0 to 5, "ab"
        // starts at 6 and "c" at 10, and the data end at 12. The numbers added are 12, 10, 6 and
        // 2, followed by the mask 0x07. A table with only fixed columns has none of these numbers.
        if (!offsets.empty()) {
            append16(out, static_cast<quint32>(out.size()));
            for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) append16(out, *it);
            append16(out, static_cast<quint32>(offsets.size()));
        }
        return out + mask;
    }

    // `field` must already have the length fixedSize gives for the type. Booleans do not come
    // here, as row() deals with them in the mask.
    static void fixed(quint8 type, const QVariant& v, QByteArray& field) {
        switch (type) {
            case Byte:
                field[0] = static_cast<char>(v.toLongLong());
                break;
            case Int:
                put16(field, 0, static_cast<quint32>(v.toLongLong()));
                break;
            case Long:
                put32(field, 0, static_cast<quint32>(v.toLongLong()));
                break;
            case Float: {
                const float f = v.toFloat();
                std::memcpy(field.data(), &f, 4);
                break;
            }
            case Double: {
                const double d = v.toDouble();
                std::memcpy(field.data(), &d, 8);
                break;
            }
            case DateTime: {
                const QDateTime t = dao::FromStorage(dao::FieldType::Date, v).toDateTime();
                // Days since 30 December 1899, with the time as a fraction of the day's 86400000
                // milliseconds: noon on 1 January 1900 is 2.5.
                const double d = static_cast<double>(QDate(1899, 12, 30).daysTo(t.date())) +
                                 t.time().msecsSinceStartOfDay() / 86400000.0;
                std::memcpy(field.data(), &d, 8);
                break;
            }
        }
    }

    // The twelve bytes a row holds for a long value, and the value itself when short.
    QByteArray longValue(const QByteArray& bytes) {
        QByteArray head;
        if (bytes.size() <= kInlineLimit) {
            // The top bit marks a value that follows in the row itself. Ten bytes give 0x8000000A,
            // and the column takes 12 + 10 = 22 bytes.
            append32(head, static_cast<quint32>(bytes.size()) | 0x80000000u);
            append32(head, 0);
            append32(head, 0);
            return head + bytes;
        }
        // One page for every piece; each row names the next, the last names none.
        const qsizetype pieces = (bytes.size() + kChainPiece - 1) / kChainPiece;
        // Nothing else adds pages during the loop, so the pieces get consecutive numbers from
        // here, and a piece can name the next page before that page exists.
        const auto first = static_cast<quint32>(pages_.size());
        std::vector<quint32> chain;
        for (qsizetype i = 0; i < pieces; ++i) {
            const quint32 pg = first + static_cast<quint32>(i);
            QByteArray r;
            // A row pointer is the page number shifted by 8 bits plus the row index, here 0 as
            // each page has one row. With pages of 4096 bytes, a value of 10000 takes three
            // pieces, the last of 1848 bytes; starting at page 20, their pointers are 0x1500,
            // 0x1600 and 0.
            append32(r, i + 1 < pieces ? (pg + 1) << 8 : 0);
            r += bytes.mid(i * kChainPiece, kChainPiece);
            RowPage p(0, true);
            p.add(r);
            newPage(p.page());
            chain.push_back(pg);
        }
        // Chains are gathered in the order the values are laid: by table, then row, then column.
        // The catalogue adds none, as its only Ole column is null.
        chains_.push_back(chain);
        append32(head, static_cast<quint32>(bytes.size()));
        append32(head, first << 8);
        append32(head, 0);
        return head;
    }

    // Usage maps (a bitmap of the table's data pages from its first) and empty free-space
    // maps, as rows of page 1 and of more pages when that one is full.
    void layMaps(std::vector<Laid>& laid) {
        // `page` is the map page being filled and `at` its number. It is copied into `pages_` only
        // when it is full or the work is done.
        RowPage page(0, false);
        quint32 at = 1;
        auto add = [&](const QByteArray& r) -> quint32 {
            if (!page.fits(r.size())) {
                pages_[at] = page.page();
                // A blank page is added just to get a number; the finished page replaces it later.
                at = newPage(Page(kPage, '\0'));
                page = RowPage(0, false);
            }
            // Page number and row index in one pointer: the first two maps on page 1 get 0x100 and
            // 0x101.
            return at << 8 | static_cast<quint32>(page.add(r));
        };
        for (Laid& l : laid) {
            QByteArray map(1, '\0');
            // Data pages are in rising order, so the first and last of them bound the bitmap.
            // Pages 5, 9 and 14 need (14 - 5) / 8 + 1 = 2 bytes, which become 0x11 and 0x02.
            const quint32 start = l.dataPages.empty() ? 0 : l.dataPages.front();
            append32(map, start);
            QByteArray bits(l.dataPages.empty()
                                ? 1
                                : static_cast<qsizetype>((l.dataPages.back() - start) / 8 + 1),
                            '\0');
            for (quint32 pg : l.dataPages)
                bits[(pg - start) / 8] =
                    static_cast<char>(bits[(pg - start) / 8] | (1 << ((pg - start) % 8)));
            l.map = add(map + bits);
            // A map that starts at 0 and has no bits, so it lists no page.
            QByteArray empty(1, '\0');
            append32(empty, 0);
            l.freeMap = add(empty);
        }
        pages_[at] = page.page();
    }

    // Builds the page in order: a head of 63 bytes, a record of 25 bytes for each column, the
    // column names, and the end mark 0xffff. It has to run after layRows and layMaps, whose
    // results it copies into the head.
    static Page definition(const Laid& l) {
        Page p(63, '\0');
        p[0] = 0x02;
        p[1] = 0x01;
        put32(p, 16, l.rows);
        p[40] = static_cast<char>(l.system ? 0x53 : 0x4e);
        const int n = static_cast<int>(l.columns.size());
        int vars = 0;
        for (const JetColumn& c : l.columns) vars += isFixed(jetType(c.type)) ? 0 : 1;
        put16(p, 41, static_cast<quint32>(n));
        put16(p, 43, static_cast<quint32>(vars));
        put16(p, 45, static_cast<quint32>(n));
        put32(p, 55, l.map);
        put32(p, 59, l.freeMap);
        // Both counters must advance in the order in which row() lays the columns, or a reader
        // would look for the values in the wrong place. A Boolean adds 0, so it shares its offset
        // with the next fixed column.
        int var = 0, offset = 0;
        for (int i = 0; i < n; ++i) {
            const quint8 type = jetType(l.columns[i].type);
            QByteArray c(25, '\0');
            c[0] = static_cast<char>(type);
            put16(c, 5, static_cast<quint32>(i));
            put16(c, 7, static_cast<quint32>(isFixed(type) ? 0 : var));
            put16(c, 9, static_cast<quint32>(i));
            if (type == Text) put16(c, 11, 0x409);
            c[15] = static_cast<char>((isFixed(type) ? 0x01 : 0) | 0x02);
            put16(c, 21, static_cast<quint32>(isFixed(type) ? offset : 0));
            // Text lengths are in bytes, two for each character: a size of 50 gives 100, and a
            // size of 0 or less counts as 255 characters, giving 510.
            put16(c, 23,
                  static_cast<quint32>(type == Text
                                           ? 2 * (l.columns[i].size > 0 ? l.columns[i].size : 255)
                                           : fixedSize(type)));
            if (isFixed(type))
                offset += fixedSize(type);
            else
                ++var;
            p += c;
        }
        // The names follow all the records, in the same column order, each after its length in
        // bytes.
        for (const JetColumn& c : l.columns) {
            append16(p, static_cast<quint32>(c.name.size() * 2));
            p += ucs2(c.name);
        }
        append16(p, 0xffff);
        if (p.size() > kPage) throw std::runtime_error("table definition longer than a page");
        // The length and the free space can be set only here, with the names in place and before
        // the padding hides the true size.
        put32(p, 8, static_cast<quint32>(p.size() - 8));
        put16(p, 2, static_cast<quint32>(kPage - p.size() - 8));
        p.append(kPage - p.size(), '\0');
        return p;
    }

    std::vector<Page> pages_;
    std::vector<std::vector<quint32>> chains_;
};

}  // namespace

// Reads the whole of each named table into memory, with the column types taken from the declared
// ones.
std::vector<JetTable> TablesOf(const QString& path, const QStringList& names) {
    auto db = dao::Database::Open(path, dao::Database::Mode::ReadOnly);
    std::vector<JetTable> out;
    for (const QString& name : names) {
        JetTable t;
        t.name = name;
        dao::Statement info(*db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        info.Reset({name});
        QStringList cols;
        while (info.Step()) {
            const QString declared = info.Value(1).toString();
            t.columns.push_back({info.Value(0).toString(), dao::TypeFromDeclared(declared),
                                 dao::TextSize(declared)});
            cols << QLatin1Char('[') + info.Value(0).toString() + QLatin1Char(']');
        }
        if (cols.isEmpty()) continue;
        // Both texts go into one arg call, so a percent sign in a column name is not taken for a
        // place marker. Ordering by rowid keeps the rows, and with them the returned chains, in a
        // fixed order.
        dao::Statement rows(
            *db, QStringLiteral("SELECT %1 FROM [%2] ORDER BY rowid").arg(cols.join(','), name));
        while (rows.Step()) {
            std::vector<QVariant> r;
            for (int c = 0; c < cols.size(); ++c) r.push_back(rows.Value(c));
            t.rows.push_back(std::move(r));
        }
        out.push_back(std::move(t));
    }
    db->Close();
    return out;
}

// The first page of `headerFrom` is copied unchanged as page 0. That file must hold at least one
// full page and have 1 at byte 0x14, otherwise this throws before anything is written.
std::vector<std::vector<quint32>> WriteJet4(const QString& path,
                                            const std::vector<JetTable>& tables,
                                            const QString& headerFrom) {
    QFile sample(headerFrom);
    if (!sample.open(QIODevice::ReadOnly))
        throw std::runtime_error("no Jet 4 file to take the header from");
    const QByteArray header = sample.read(kPage);
    if (header.size() != kPage || header[0x14] != 1) throw std::runtime_error("not a Jet 4 file");
    return Writer(header).write(path, tables);
}

}  // namespace testsupport
