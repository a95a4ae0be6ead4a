// Builds the delivered database file from the schema, the reference rows and
// the bearing catalogue:
//
//   korvanta_mkdb OUT.mdb schema.sql reference.sql bearings.csv [VERSION]
//
// The file is made under a temporary name beside OUT and renamed over it only
// when complete, so a failed build never leaves a half-made database behind.

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Record = std::vector<std::string>;

// The stream is binary so that the bytes arrive unchanged and CR and LF reach parseCsv as they
// stand in the file.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Comma-separated values as spreadsheets write them: quoted fields may hold
// commas, line breaks and doubled quotes; lines end in LF or CRLF.
std::vector<Record> parseCsv(std::string text) {
    // A UTF-8 byte order mark would otherwise become part of the first header name, and
    // readBearings would not find that column.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::vector<Record> records;
    Record record;
    std::string field;
    bool quoted = false;     // inside a quoted field
    // Cleared per record rather than per field, which is enough because endRecord consults it only
    // when the record has a single field.
    bool wasQuoted = false;  // current field had quotes (so "" is a value, not a blank line)
    auto endField = [&] {
        record.push_back(field);
        field.clear();
    };
    auto endRecord = [&] {
        endField();
        const bool blank = record.size() == 1 && record[0].empty() && !wasQuoted;
        if (!blank) records.push_back(record);
        record.clear();
        wasQuoted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                // A doubled quote stands for one: "a""b" yields a"b. The extra increment skips the
                // second quote so that it does not close the field.
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            if (!field.empty()) throw std::runtime_error("quote inside an unquoted CSV field");
            quoted = true;
            wasQuoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\n') {
            endRecord();
        } else if (c == '\r') {
            // In CRLF the CR is dropped and the LF that follows ends the record; a CR on its own
            // ends the record here.
            if (i + 1 >= text.size() || text[i + 1] != '\n') endRecord();
        } else {
            field += c;
        }
    }
    if (quoted) throw std::runtime_error("unterminated quoted CSV field");
    // Closes a last record that has no line end. After a final line break all three conditions are
    // false, so no extra record appears.
    if (!field.empty() || !record.empty() || wasQuoted) endRecord();
    return records;
}

// The whole text must be one finite number. from_chars ignores the locale and stops at the first
// character it cannot use, so "12,5" ends at the comma and is refused, as are surrounding spaces.
// The finite check is separate because from_chars accepts "inf" and "nan".
double number(const std::string& text, const std::string& what) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || p != end || !std::isfinite(v))
        throw std::runtime_error(what + ": not a number: '" + text + "'");
    return v;
}

// One catalogue row under the database's column names; readBearings fixes which CSV column feeds
// which member, and insertBearings binds them in the order of its INSERT.
struct Bearing {
    std::string name;
    double dnk, dvk, dtk, uob, fnk, fvk, ftk, fsp;
    long long ntk;
};

std::vector<Bearing> readBearings(const fs::path& path) {
    const std::vector<Record> rows = parseCsv(readFile(path));
    if (rows.empty()) throw std::runtime_error(path.string() + ": no header");
    std::map<std::string, std::size_t> col;
    // Columns are found by name, so their order in the file is free and extra ones are ignored.
    // Matching is case-sensitive, which keeps D_mm and d_mm apart; a repeated name keeps its last
    // position.
    for (std::size_t i = 0; i < rows[0].size(); ++i) col[rows[0][i]] = i;
    auto index = [&](const char* name) {
        const auto it = col.find(name);
        if (it == col.end()) throw std::runtime_error(path.string() + ": no column " + name);
        return it->second;
    };
    const std::size_t name = index("Name"), d = index("D_mm"), bore = index("d_mm"), z = index("Z"),
                      dw = index("Dw_mm"), alpha = index("alpha_deg"), ftf = index("FTF"),
                      bpfo = index("BPFO"), bpfi = index("BPFI"), bsf = index("BSF");

    std::vector<Bearing> out;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const Record& f = rows[r];
        // The header counts as record 1, so rows[1] is reported as record 2. Blank lines are
        // dropped and quoted fields may span lines, so this can differ from the line number in an
        // editor.
        const std::string where = path.string() + " record " + std::to_string(r + 1);
        // Checked before any field is indexed, since the column positions come from the header and
        // a shorter row would be read past its end.
        if (f.size() != rows[0].size())
            throw std::runtime_error(where + ": " + std::to_string(f.size()) +
                                     " fields, header has " + std::to_string(rows[0].size()));
        if (f[name].empty()) throw std::runtime_error(where + ": empty Name");
        Bearing b{};
        b.name = f[name];
        b.dnk = number(f[d], where);
        b.dvk = number(f[bore], where);
        b.dtk = number(f[dw], where);
        b.uob = number(f[alpha], where);
        b.fnk = number(f[bpfo], where);
        b.fvk = number(f[bpfi], where);
        b.ftk = number(f[bsf], where);
        b.fsp = number(f[ftf], where);
        const double count = number(f[z], where);
        // 8 and 8.0 pass; 0 is below one, and 8.5 differs from its floor of 8.
        if (count < 1 || count != std::floor(count))
            throw std::runtime_error(where + ": Z is not a whole count");
        b.ntk = static_cast<long long>(count);
        out.push_back(b);
    }
    return out;
}

class Db {
  public:
    explicit Db(const fs::path& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails. Its message must be
            // copied before the close, and the close done here, because a throwing constructor
            // never reaches the destructor.
            const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot create " + path.string() + ": " + msg);
        }
    }
    // Closing rolls back a transaction still open, but sqlite3_close refuses while statements are
    // unfinalized, so each one must be finalized before the Db goes away.
    ~Db() { sqlite3_close(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs every statement in the text in turn and stops at the first error, which is how a whole
    // script goes through one call.
    void exec(const std::string& sql, const std::string& what) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string msg = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            throw std::runtime_error(what + ": " + msg);
        }
    }

    // The caller owns the returned statement and must finalize it, also when a later step throws.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) fail(sql);
        return st;
    }

    void step(sqlite3_stmt* st, int expected) {
        if (sqlite3_step(st) != expected) fail(sqlite3_sql(st));
    }

    // First column of the first row as text. No row, NULL or a failed step all give an empty
    // string, which neither check in build accepts.
    std::string text(const char* sql) {
        sqlite3_stmt* st = prepare(sql);
        std::string v;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return v;
    }

  private:
    [[noreturn]] void fail(const char* sql) {
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + sql);
    }
    sqlite3* db_ = nullptr;
};

void insertBearings(Db& db, const std::vector<Bearing>& rows) {
    sqlite3_stmt* st = db.prepare(
        "INSERT INTO Bearning (Code, Name, Dnk, Dvk, Ntk, Dtk, Uob, Fnk, Fvk, Ftk, Fsp) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    try {
        // Codes run from 1 in catalogue order, so inserting a row in the middle of the CSV
        // renumbers those after it.
        int code = 0;
        for (const Bearing& b : rows) {
            // A statement that has been stepped refuses new bindings until it is reset. Old
            // bindings survive the reset, but all eleven are replaced on each pass.
            sqlite3_reset(st);
            sqlite3_bind_int(st, 1, ++code);
            sqlite3_bind_text(st, 2, b.name.c_str(), static_cast<int>(b.name.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, b.dnk);
            sqlite3_bind_double(st, 4, b.dvk);
            sqlite3_bind_int64(st, 5, b.ntk);
            sqlite3_bind_double(st, 6, b.dtk);
            sqlite3_bind_double(st, 7, b.uob);
            sqlite3_bind_double(st, 8, b.fnk);
            sqlite3_bind_double(st, 9, b.fvk);
            sqlite3_bind_double(st, 10, b.ftk);
            sqlite3_bind_double(st, 11, b.fsp);
            db.step(st, SQLITE_DONE);
        }
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    sqlite3_finalize(st);
}

void setVersion(Db& db, const std::string& version) {
    // There is no WHERE, so every row is changed, and an empty table still ends in SQLITE_DONE;
    // the row count is checked later, in build.
    sqlite3_stmt* st = db.prepare("UPDATE Version SET Version = ?");
    sqlite3_bind_text(st, 1, version.c_str(), static_cast<int>(version.size()), SQLITE_TRANSIENT);
    try {
        db.step(st, SQLITE_DONE);
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    sqlite3_finalize(st);
}

void build(const fs::path& file, const fs::path& schema, const fs::path& reference,
           const fs::path& csv, const std::string& version) {
    // The catalogue is parsed first, so a bad CSV fails before any database file is created.
    const std::vector<Bearing> bearings = readBearings(csv);
    Db db(file);
    // One transaction spans both scripts and the inserts, so a script must not contain a BEGIN of
    // its own. The reference rows precede setVersion, which can only update a row that exists.
    db.exec("BEGIN", "begin");
    db.exec(readFile(schema), schema.string());
    db.exec(readFile(reference), reference.string());
    insertBearings(db, bearings);
    if (!version.empty()) setVersion(db, version);
    db.exec("COMMIT", "commit");
    if (db.text("SELECT COUNT(*) FROM Version") != "1")
        throw std::runtime_error("table Version must hold exactly one row");
    // A sound database answers with the single row "ok"; otherwise the first problem found becomes
    // the error text.
    const std::string check = db.text("PRAGMA integrity_check");
    if (check != "ok") throw std::runtime_error("integrity check: " + check);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc > 6) {
        std::fprintf(stderr, "usage: %s OUT.mdb schema.sql reference.sql bearings.csv [VERSION]\n",
                     argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    fs::path temp = out;
    // Appends to the file name itself: out.mdb becomes out.mdb.tmp in the same directory, so the
    // rename stays within one file system.
    temp += ".tmp";
    std::error_code ec;
    auto removeTemp = [&] {
        fs::remove(temp, ec);
        // SQLite's rollback journal is named after its database, and one left behind must not be
        // taken for the new file's own.
        fs::remove(fs::path(temp) += "-journal", ec);
    };
    try {
        removeTemp();  // left over from an interrupted build
        build(temp, argv[2], argv[3], argv[4], argc > 5 ? argv[5] : "");
        // The Db inside build is closed by now, so the rename moves a finished file.
        fs::rename(temp, out);
    } catch (const std::exception& e) {
        removeTemp();
        std::fprintf(stderr, "korvanta_mkdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
