// korvanta-jetreader: reads tables of a database file of the old engine (Jet 3, Jet 4)
// through libmdb and writes them to descriptor 3 in the stream of JetFormat.h.
//
//   korvanta-jetreader FILE [TABLE...]      (all the file's own tables when none is named)
//
// The program starts it for every such file it reads, with nothing of its own open in it
// (JetFile.cpp): libmdb trusts what it reads, and a damaged file must cost no more than
// this process. Every chain of a long value (memo, picture, OLE object) is walked here
// rather than by libmdb, each row of it checked to lie inside the file and to belong to
// no other value, so the reading ends within the file's size whatever the file says.

#include <fcntl.h>
#include <glib.h>  // before mdbtools.h, which takes it in inside extern "C"
#include <mdbtools.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "dao/Types.h"
#include "exchange/JetFormat.h"

namespace {

using exchange::JetKind;
namespace wire = exchange::wire;

constexpr int kAnswerFd = 3;
constexpr size_t kHeadSize = 0x80;

// A refusal: the text is a Russian sentence for the user, without the path.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void refuse(const std::string& why) { throw Refusal(why); }

std::string damaged(const std::string& detail) {
    return "Файл базы данных прежней версии программы повреждён (" + detail +
           "). Восстановите его в прежней версии программы (сжатие и восстановление базы "
           "данных) или возьмите его копию.";
}

// Buffered writes to the answer descriptor; a reader gone away ends this process.
class Answer {
public:
    ~Answer() { flush(); }
    void mark(char m) { put(&m, 1); }
    void tag(wire::Tag t) {
        const auto b = static_cast<char>(t);
        put(&b, 1);
    }
    template <typename T>
    void raw(T v) {
        put(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void bytes(const char* data, size_t n) {
        raw(static_cast<std::uint32_t>(n));
        put(data, n);
    }
    void text(const std::string& s) { bytes(s.data(), s.size()); }
    void refused(const std::string& why) {
        put(why.data(), why.size());
        raw(static_cast<std::uint32_t>(why.size()));
        mark(wire::Refused);
    }
    void flush() {
        writeAll(buf_.data(), used_);
        used_ = 0;
    }

private:
    static void writeAll(const char* at, size_t left) {
        while (left > 0) {
            const ssize_t n = ::write(kAnswerFd, at, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(1);
            at += n;
            left -= static_cast<size_t>(n);
        }
    }
    void put(const char* data, size_t n) {
        if (used_ + n > buf_.size()) {
            flush();
            if (n > buf_.size()) return writeAll(data, n);
        }
        std::memcpy(buf_.data() + used_, data, n);
        used_ += n;
    }
    std::vector<char> buf_ = std::vector<char>(1 << 16);
    size_t used_ = 0;
};

std::uint16_t word(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t dword(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The database password sits masked in the file's first page. Only whether one is set
// matters here: the old engine opens such a file only for whoever knows it.
bool hasPassword(const unsigned char* head, JetKind kind) {
    if (kind == JetKind::Jet3) return (head[0x42] ^ 0x86) != 0;
    // Jet 4 masks every character again with the file's creation date: an unused
    // character (the last) shows that mask alone.
    const std::uint16_t first = word(head + 0x42) ^ 0x6aba;
    const std::uint16_t unused = word(head + 0x66) ^ 0x24ae;
    return first != 0 && first != unused;
}

dao::FieldType fieldTypeOf(int jetType) {
    switch (jetType) {
        case MDB_BOOL:
            return dao::FieldType::Boolean;
        case MDB_BYTE:
            return dao::FieldType::Byte;
        case MDB_INT:
            return dao::FieldType::Integer;
        case MDB_LONGINT:
        case MDB_COMPLEX:
            return dao::FieldType::Long;
        case MDB_FLOAT:
            return dao::FieldType::Single;
        case MDB_MONEY:
        case MDB_DOUBLE:
        case MDB_NUMERIC:
            return dao::FieldType::Double;
        case MDB_DATETIME:
            return dao::FieldType::Date;
        case MDB_BINARY:
        case MDB_OLE:
            return dao::FieldType::Binary;
        default:
            return dao::FieldType::Text;
    }
}

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableFree {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
struct GFree {
    void operator()(char* s) const { g_free(s); }
};
using GText = std::unique_ptr<char, GFree>;

class Reader {
public:
    explicit Reader(const char* path) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) refuse(std::string("Файл не удаётся прочитать: ") + std::strerror(errno));
        struct stat st {};
        unsigned char head[kHeadSize] = {};
        const bool ok =
            ::fstat(fd, &st) == 0 && ::read(fd, head, kHeadSize) == static_cast<ssize_t>(kHeadSize);
        ::close(fd);
        kind_ = exchange::JetKindOf(
            QByteArray::fromRawData(reinterpret_cast<const char*>(head), kHeadSize));
        if (!ok || kind_ == JetKind::None) refuse("Файл не является базой данных.");
        if (kind_ == JetKind::Newer)
            refuse(
                "Файл записан в более новом формате базы данных, чем Jet 4 (формат прежней версии "
                "программы), и не может быть прочитан. Сохраните его в формате Access 2000 и "
                "добавьте работы из этой копии.");
        pageSize_ = kind_ == JetKind::Jet3 ? 2048 : 4096;
        if (!S_ISREG(st.st_mode) || st.st_size < 3 * pageSize_ || st.st_size % pageSize_ != 0)
            refuse(damaged("файл обрезан"));
        pages_ = static_cast<std::uint32_t>(st.st_size / pageSize_);

        // The stream libmdb opens is read-only ("r"): nothing is written or locked.
        mdb_.reset(mdb_open(path, MDB_NOFLAGS));
        if (!mdb_) refuse(damaged("заголовок файла не читается"));
        // A memo holds up to 65535 characters, three bytes each in UTF-8 at most.
        mdb_set_bind_size(mdb_.get(), 256 * 1024);
        readCatalog();
        // Asked only of a file that reads as one: a damaged head says nothing.
        if (hasPassword(head, kind_))
            refuse(
                "База данных защищена паролем. Снимите пароль в программе, которой он был "
                "поставлен, и добавьте работы из файла без пароля.");
    }

    const std::vector<std::unique_ptr<MdbCatalogEntry, decltype(&g_free)>>& tables() const {
        return tables_;
    }

    void write(MdbCatalogEntry& entry, Answer& out) {
        table_ = entry.object_name;
        const std::string what = "таблица " + table_;
        std::unique_ptr<MdbTableDef, TableFree> table(openTable(entry, what));
        const unsigned count = table->num_cols;
        std::vector<MdbColumn*> cols(count);
        out.mark(wire::Table);
        out.text(entry.object_name);
        out.raw(static_cast<std::uint32_t>(count));
        for (unsigned i = 0; i < count; ++i) {
            cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            out.text(cols[i]->name);
            out.raw(static_cast<std::uint8_t>(fieldTypeOf(cols[i]->col_type)));
        }
        out.raw(static_cast<std::uint32_t>(table->num_rows));
        mdb_rewind_table(table.get());
        std::uint64_t rows = 0;
        while (mdb_fetch_row(table.get())) {
            out.mark(wire::Row);
            for (unsigned i = 0; i < count; ++i) value(*cols[i], out);
            ++rows;
        }
        out.mark(wire::TableEnd);
        if (rows != table->num_rows)
            refuse(damaged(what + ": прочитано строк " + std::to_string(rows) + " из " +
                           std::to_string(table->num_rows)));
    }

private:
    // The catalogue is read here rather than by libmdb, which would follow the chains of
    // every object's properties unchecked; those properties are of no use to the merge.
    void readCatalog() {
        MdbCatalogEntry objects{};
        objects.mdb = mdb_.get();
        objects.object_type = MDB_TABLE;
        objects.table_pg = 2;
        std::snprintf(objects.object_name, sizeof objects.object_name, "%s", "MSysObjects");
        const std::string what = "список таблиц";
        std::unique_ptr<MdbTableDef, TableFree> table(openTable(objects, what));
        int id = -1, name = -1, type = -1, flags = -1;
        for (unsigned i = 0; i < table->num_cols; ++i) {
            const auto* c = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            const std::string n = c->name;
            int* slot = n == "Id"      ? &id
                        : n == "Name"  ? &name
                        : n == "Type"  ? &type
                        : n == "Flags" ? &flags
                                       : nullptr;
            if (slot) *slot = static_cast<int>(i);
        }
        if (id < 0 || name < 0 || type < 0 || flags < 0)
            refuse(damaged("список таблиц не читается"));
        auto col = [&](int i) {
            return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        };
        mdb_rewind_table(table.get());
        unsigned rows = 0;
        while (mdb_fetch_row(table.get())) {
            ++rows;
            if (col(id)->cur_value_len != 4 || col(type)->cur_value_len != 2 ||
                col(name)->cur_value_len == 0)
                continue;
            const unsigned char* buf = mdb_->pg_buf;
            if ((word(buf + col(type)->cur_value_start) & 0x7f) != MDB_TABLE) continue;
            std::unique_ptr<MdbCatalogEntry, decltype(&g_free)> e(g_new0(MdbCatalogEntry, 1),
                                                                  &g_free);
            e->mdb = mdb_.get();
            e->object_type = MDB_TABLE;
            e->table_pg = dword(buf + col(id)->cur_value_start) & 0x00ffffff;
            e->flags = col(flags)->cur_value_len == 4
                           ? static_cast<int>(dword(buf + col(flags)->cur_value_start))
                           : 0;
            GText n(mdb_col_to_string(mdb_.get(), mdb_->pg_buf, col(name)->cur_value_start,
                                      MDB_TEXT, col(name)->cur_value_len));
            std::snprintf(e->object_name, sizeof e->object_name, "%s", n.get());
            if (mdb_is_user_table(e.get())) tables_.push_back(std::move(e));
        }
        if (rows == 0) refuse(damaged("список таблиц не читается"));
    }

    MdbTableDef* openTable(MdbCatalogEntry& entry, const std::string& what) {
        if (entry.table_pg >= pages_) refuse(damaged(what));
        std::unique_ptr<MdbTableDef, TableFree> table(mdb_read_table(&entry));
        if (!table || !mdb_read_columns(table.get())) refuse(damaged(what));
        checkPages(*table, what);
        return table.release();
    }

    // Every data page the table names must lie inside the file.
    void checkPages(MdbTableDef& t, const std::string& what) const {
        if (!t.usage_map) return;
        std::uint32_t pg = 0;
        for (;;) {
            const gint32 next =
                mdb_map_find_next(mdb_.get(), t.usage_map, static_cast<unsigned>(t.map_sz), pg);
            if (next <= 0) return;
            if (static_cast<std::uint32_t>(next) >= pages_)
                refuse(damaged(what + ": страницы за концом файла"));
            if (static_cast<std::uint32_t>(next) <= pg) return;
            pg = static_cast<std::uint32_t>(next);
        }
    }

    void value(MdbColumn& c, Answer& out) {
        MdbHandle* h = mdb_.get();
        if (c.col_type == MDB_BOOL) {  // kept in the null mask
            out.tag(c.cur_value_len == 0 ? wire::True : wire::False);
            return;
        }
        if (c.cur_value_len == 0) {
            out.tag(wire::Null);
            return;
        }
        void* buf = h->pg_buf;
        const int at = c.cur_value_start;
        switch (c.col_type) {
            case MDB_BYTE:
                return integer(mdb_get_byte(buf, at), out);
            case MDB_INT:
                return integer(static_cast<qint16>(mdb_get_int16(buf, at)), out);
            case MDB_LONGINT:
            case MDB_COMPLEX:
                return integer(static_cast<qint32>(mdb_get_int32(buf, at)), out);
            case MDB_FLOAT:
                return real(static_cast<double>(mdb_get_single(buf, at)), out);
            case MDB_DOUBLE:
                return real(mdb_get_double(buf, at), out);
            case MDB_DATETIME:
                out.tag(wire::Date);
                out.raw(mdb_get_double(buf, at));
                return;
            case MDB_MONEY:
                return real(std::strtod(GText(mdb_money_to_string(h, at)).get(), nullptr), out);
            case MDB_NUMERIC:
                return real(
                    std::strtod(GText(mdb_numeric_to_string(h, at, c.col_scale, c.col_prec)).get(),
                                nullptr),
                    out);
            case MDB_REPID:
                return text(GText(mdb_uuid_to_string(buf, at)).get(), out);
            case MDB_BINARY:
                out.tag(wire::Bytes);
                out.bytes(reinterpret_cast<const char*>(h->pg_buf) + at,
                          static_cast<size_t>(c.cur_value_len));
                return;
            case MDB_OLE: {
                const std::vector<char> bytes = longValue(c);
                out.tag(wire::Bytes);
                out.bytes(bytes.data(), bytes.size());
                return;
            }
            case MDB_MEMO: {
                const std::vector<char> bytes = longValue(c);
                // UTF-8 takes at most three bytes for each character of two.
                std::vector<char> utf8(bytes.size() * 3 / 2 + bytes.size() + 16);
                const int n =
                    mdb_unicode2ascii(h, bytes.data(), bytes.size(), utf8.data(), utf8.size());
                out.tag(wire::Text);
                out.bytes(utf8.data(), static_cast<size_t>(std::max(n, 0)));
                return;
            }
            default:
                return text(GText(mdb_col_to_string(h, buf, at, c.col_type, c.cur_value_len)).get(),
                            out);
        }
    }

    static void integer(qint64 v, Answer& out) {
        out.tag(wire::Int);
        out.raw(v);
    }
    static void real(double v, Answer& out) {
        out.tag(wire::Real);
        out.raw(v);
    }
    static void text(const char* s, Answer& out) {
        out.tag(wire::Text);
        out.bytes(s, std::strlen(s));
    }

    // A long value, from the row itself or from the rows of long-value pages its header
    // points to. Refused as damaged: a row outside the file or outside its page, one that
    // another value already took (a chain that loops or crosses another), a chain longer
    // or shorter than the value's stated length.
    std::vector<char> longValue(const MdbColumn& c) {
        MdbHandle* h = mdb_.get();
        if (c.cur_value_len < MDB_MEMO_OVERHEAD) refuse(damaged(fieldName(c)));
        const unsigned char* header = h->pg_buf + c.cur_value_start;
        const std::uint32_t stated = dword(header);
        const std::uint32_t length = stated & 0x3fffffff;
        std::uint32_t next = dword(header + 4);
        std::vector<char> out;
        switch (stated >> 30) {
            case 2:  // in the row
                out.assign(reinterpret_cast<const char*>(header) + MDB_MEMO_OVERHEAD,
                           reinterpret_cast<const char*>(header) + c.cur_value_len);
                return out;
            case 1: {  // one row of a long-value page
                const auto [at, size] = chainRow(next, c);
                out.assign(reinterpret_cast<const char*>(h->alt_pg_buf) + at,
                           reinterpret_cast<const char*>(h->alt_pg_buf) + at + size);
                return out;
            }
            case 0:  // a chain of rows, each naming the next
                out.reserve(std::min<size_t>(length, static_cast<size_t>(pages_) * pageSize_));
                while (next != 0) {
                    const auto [at, size] = chainRow(next, c);
                    if (size < 4 || out.size() + size - 4 > length)
                        refuse(damaged(fieldName(c) + ": значение длиннее, чем указано"));
                    next = dword(h->alt_pg_buf + at);
                    out.insert(out.end(), reinterpret_cast<const char*>(h->alt_pg_buf) + at + 4,
                               reinterpret_cast<const char*>(h->alt_pg_buf) + at + size);
                }
                if (out.size() != length)
                    refuse(damaged(fieldName(c) + ": значение короче, чем указано"));
                return out;
            default:
                refuse(damaged(fieldName(c)));
        }
    }

    // "таблица Config, поле Picture": where a damaged value lies, as the user may look.
    std::string fieldName(const MdbColumn& c) const {
        return "таблица " + table_ + ", поле " + c.name;
    }

    // Reads the page of a chain's row into the second page buffer; the row's start and size.
    std::pair<int, int> chainRow(std::uint32_t pointer, const MdbColumn& c) {
        MdbHandle* h = mdb_.get();
        const std::uint32_t pg = pointer >> 8;
        const unsigned row = pointer & 0xff;
        const std::string field = fieldName(c);
        if (pg == 0 || pg >= pages_) refuse(damaged(field + ": ссылка за конец файла"));
        if (!used_.insert(pointer).second)
            refuse(damaged(field + ": цепочка длинного значения замкнута или пересекает другую"));
        if (mdb_read_alt_pg(h, pg) != pageSize_) refuse(damaged(field));
        const unsigned char* p = h->alt_pg_buf;
        const int rco = h->fmt->row_count_offset;
        const unsigned rows = word(p + rco);
        if (p[0] != 0x01 || row >= rows || rco + 2 + 2 * static_cast<int>(rows) > pageSize_)
            refuse(damaged(field + ": ссылка не на строку данных"));
        const int start = word(p + rco + 2 + 2 * row) & 0x1fff;
        const int end = row == 0 ? pageSize_ : word(p + rco + 2 * row) & 0x1fff;
        if (start < rco + 2 + 2 * static_cast<int>(rows) || start > end || end > pageSize_)
            refuse(damaged(field + ": ссылка не на строку данных"));
        return {start, end - start};
    }

    JetKind kind_ = JetKind::None;
    int pageSize_ = 0;
    std::uint32_t pages_ = 0;
    std::unique_ptr<MdbHandle, MdbCloser> mdb_;
    std::vector<std::unique_ptr<MdbCatalogEntry, decltype(&g_free)>> tables_;
    std::string table_;  // being read
    // The rows of long-value pages that some value read so far runs through.
    std::unordered_set<std::uint32_t> used_;
};

void run(int argc, char** argv, Answer& out) {
    Reader reader(argv[1]);
    std::vector<MdbCatalogEntry*> chosen;
    if (argc == 2) {
        for (const auto& e : reader.tables()) chosen.push_back(e.get());
    } else {
        for (int i = 2; i < argc; ++i)
            for (const auto& e : reader.tables())
                if (g_ascii_strcasecmp(e->object_name, argv[i]) == 0) {
                    chosen.push_back(e.get());
                    break;
                }
    }
    for (MdbCatalogEntry* e : chosen) reader.write(*e, out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || ::fcntl(kAnswerFd, F_GETFD) < 0) {
        std::fprintf(stderr, "usage: %s FILE [TABLE...] 3>ANSWER\n", argv[0]);
        return 2;
    }
    // A refusal may come in the middle of a row: its reason goes last, before its own
    // length and mark, so the program finds it from the end.
    Answer out;
    std::string refusal;
    try {
        run(argc, argv, out);
    } catch (const Refusal& e) {
        refusal = e.what();
    } catch (const std::bad_alloc&) {
        refusal = damaged("файл не читается");
    }
    if (refusal.empty()) {
        out.mark(wire::Done);
    } else {
        out.refused(refusal);
    }
    out.flush();
    return 0;
}
