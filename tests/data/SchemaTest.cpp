// Checks the delivered database file: the defaults the program relies on, the
// field order that paste and job copy depend on, and the reference rows.

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

struct Column {
    std::string name;
    std::string type;
    bool notNull = false;
    std::optional<std::string> defaultValue;
};

std::string numbered(const std::string& prefix, int i) { return prefix + std::to_string(i); }

// names prefix1..prefixN, or pairs a1, b1, a2, b2 ... when second is given.
std::vector<std::string> points(const std::string& a, int count, const std::string& b = {}) {
    // points("A", 2, "F") gives A1, F1, A2, F2. The pairs are interleaved because FieldOrder
    // compares this list with the stored columns place by place.
    std::vector<std::string> v;
    for (int i = 1; i <= count; ++i) {
        v.push_back(numbered(a, i));
        if (!b.empty()) v.push_back(numbered(b, i));
    }
    return v;
}

// Appends the lists in the order given and keeps duplicates, so the result can stand for a run of
// neighbouring columns.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// The tables whose rows belong to a job through Key. ColumnsWithoutDefault relies on each of them
// having both N and Key, and on accepting a row with N alone.
const std::vector<std::string> kDataTables = {"Vectors", "Mode",    "Gruz",    "Chuv",
                                              "Speed",   "LowFreq", "HighFreq"};

// GoogleTest builds a new fixture for each test, so each has its own ProgramDir and connection.
// That matters because several tests insert rows while others count on tables that start empty.
class Schema : public ::testing::Test {
  protected:
    std::vector<Column> columns(const std::string& table) {
        std::vector<Column> v;
        SQLite::Statement st(db_, "PRAGMA table_info(" + table + ")");
        while (st.executeStep()) {
            Column c;
            c.name = st.getColumn(1).getString();
            c.type = st.getColumn(2).getString();
            c.notNull = st.getColumn(3).getInt() != 0;
            // The null test keeps "no default" apart from a default that is an empty text;
            // getString alone would give the same string for both.
            if (!st.getColumn(4).isNull()) c.defaultValue = st.getColumn(4).getString();
            v.push_back(c);
        }
        return v;
    }

    std::vector<std::string> columnNames(const std::string& table) {
        std::vector<std::string> v;
        for (const Column& c : columns(table)) v.push_back(c.name);
        return v;
    }

    // The NOT LIKE filter drops SQLite's own tables, such as the sqlite_sequence table it creates
    // for AUTOINCREMENT keys.
    std::vector<std::string> tables() {
        std::vector<std::string> v;
        SQLite::Statement st(db_,
                             "SELECT name FROM sqlite_master WHERE type='table' "
                             "AND name NOT LIKE 'sqlite%' ORDER BY name");
        while (st.executeStep()) v.push_back(st.getColumn(0).getString());
        return v;
    }

    // Reads the first column of the first row, so the query must return a row. An aggregate
    // without GROUP BY does so even on an empty table, where COUNT gives 0 and MIN or MAX gives
    // NULL, read here as 0.
    int count(const std::string& sql) { return db_.execAndGet(sql).getInt(); }

    // Must stay declared before db_: the connection's initializer asks it for the path, and
    // members are destroyed in reverse order, so the connection closes before the directory object
    // goes.
    testsupport::ProgramDir dir_;
    SQLite::Database db_{dir_.dbPath().toStdString(), SQLite::OPEN_READWRITE};
};

TEST_F(Schema, FileIsSoundAndHoldsEveryTable) {
    EXPECT_EQ(db_.execAndGet("PRAGMA integrity_check").getString(), "ok");
    const std::set<std::string> expected = {
        "Config",    "Men",        "Stancia", "Agregat", "Type",    "Direction", "Vectors",
        "Mode",      "Gruz",       "Chuv",    "Speed",   "LowFreq", "HighFreq",  "Prirar",
        "PrirarMax", "Corelation", "Zakaz",   "Version", "Bearning"};
    const std::vector<std::string> found = tables();
    // Comparing whole sets makes an extra table fail as well as a missing one. A new table
    // therefore has to be added to the expected list.
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
}

// The engine layer reads values by the declared type and compares text with the
// collation registered as NOCASE; a column outside these rules reads wrongly.
TEST_F(Schema, EveryColumnHasAKnownTypeAndTextIgnoresCase) {
    const std::set<std::string> known = {"BYTE",     "SHORT", "LONG",    "SINGLE",     "DOUBLE",
                                         "DATETIME", "TEXT",  "BOOLEAN", "LONGBINARY", "INTEGER"};
    for (const std::string& table : tables()) {
        for (const Column& c : columns(table)) {
            SCOPED_TRACE(table + "." + c.name);
            // The length is cut off: TEXT(50) becomes TEXT. For a type without a bracket find
            // returns npos, and substr then keeps the whole name.
            const std::string base = c.type.substr(0, c.type.find('('));
            EXPECT_TRUE(known.count(base)) << c.type;
            const char* collation = nullptr;
            // table_info does not report the collation, hence the direct SQLite call. The returned
            // text belongs to SQLite and may be gone after the next call into it, so it is
            // compared at once and not stored.
            ASSERT_EQ(sqlite3_table_column_metadata(db_.getHandle(), nullptr, table.c_str(),
                                                    c.name.c_str(), nullptr, &collation, nullptr,
                                                    nullptr, nullptr),
                      SQLITE_OK);
            if (base == "TEXT") {
                EXPECT_STREQ(collation, "NOCASE");
            }
        }
    }
}

// Other tools sort NOCASE by ASCII only: an index on text would look corrupt to
// them once the program wrote Cyrillic names through its own collation.
TEST_F(Schema, NoIndexCoversText) {
    for (const std::string& table : tables()) {
        std::set<std::string> text;
        for (const Column& c : columns(table))
            if (c.type.starts_with("TEXT")) text.insert(c.name);
        // index_list also names the indexes SQLite makes by itself for UNIQUE constraints, so a
        // UNIQUE text column fails here just like an explicit CREATE INDEX. In index_info the name
        // of the indexed column is field 2.
        SQLite::Statement indexes(db_, "PRAGMA index_list(" + table + ")");
        while (indexes.executeStep()) {
            const std::string index = indexes.getColumn(1).getString();
            SQLite::Statement cols(db_, "PRAGMA index_info(" + index + ")");
            while (cols.executeStep())
                EXPECT_FALSE(text.count(cols.getColumn(2).getString())) << table << " " << index;
        }
    }
}

TEST_F(Schema, NewJobIsCompleteFromDefaults) {
    // Only the header fields are given, so whatever the checks below read from the Name, Style,
    // Visible, Color, Width and ScaleView columns comes from the declared defaults.
    db_.exec(
        "INSERT INTO Config (Remark, Men, Stancia, Agregat, Type, Date) "
        "VALUES ('Балансировка', 1, 2, 3, 4, '2024-03-05')");
    // The row is looked up by this rowid in the Key column, so the test also needs Key to be the
    // table's rowid alias.
    const int64_t key = db_.getLastInsertRowid();
    EXPECT_GT(key, 0);

    SQLite::Statement row(db_, "SELECT * FROM Config WHERE Key=?");
    row.bind(1, key);
    ASSERT_TRUE(row.executeStep());
    // Reads from the row the statement stands on, so the statement must not be stepped again while
    // it is in use. An unknown name throws, which turns a missing column into a failed test.
    auto field = [&](const std::string& name) { return row.getColumn(name.c_str()); };

    const std::vector<std::string> neverNull =
        join({{"Remark", "Men", "Stancia", "Agregat", "Type", "Date"},
              points("Name", 8),
              points("Style", 8),
              points("Visible", 8),
              points("Color", 8),
              points("Width", 8),
              points("ScaleView", 5)});
    for (const std::string& name : neverNull) EXPECT_FALSE(field(name).isNull()) << name;

    // Sets drop duplicates: eight different defaults leave eight entries, while two points sharing
    // a name or a colour would leave seven.
    std::set<std::string> names;
    std::set<int> colours;
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(field(numbered("Visible", i)).getInt(), 1);
        const int style = field(numbered("Style", i)).getInt();
        EXPECT_TRUE(style >= 1 && style <= 5) << style;
        EXPECT_GE(field(numbered("Width", i)).getInt(), 1);
        const int colour = field(numbered("Color", i)).getInt();
        // The upper bound is the largest value of three bytes, 16777215, so a colour with anything
        // in a fourth byte fails, as does a negative one.
        EXPECT_TRUE(colour >= 0 && colour <= 0xFFFFFF) << colour;
        names.insert(field(numbered("Name", i)).getString());
        colours.insert(colour);
    }
    EXPECT_EQ(names.size(), 8u) << "points must be told apart by name";
    EXPECT_EQ(colours.size(), 8u) << "points must be told apart by colour";
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(field(numbered("ScaleView", i)).getInt(), 0) << i;
}

// Rows added with only some fields set must read as numbers where the
// calculations and drawings read them.
TEST_F(Schema, PartialRowsAreCompletedByDefaults) {
    // Each case inserts a row with a few fields and lists the untouched columns that must then
    // read 0 or 1. A select without a WHERE, as for Type, works because that table has no other
    // rows.
    struct Case {
        const char* insert;
        const char* select;
        std::vector<std::string> zero;
        std::vector<std::string> one;
    };
    const Case cases[] = {
        {"INSERT INTO Vectors (N, Direction, Key) VALUES (1, 1, 5)",
         "SELECT * FROM Vectors WHERE Key=5",
         points("A", 8, "F"),
         {"View"}},
        {"INSERT INTO Chuv (N, P, Status, Direction, Key) VALUES (2, '1', 'Расчет', 1, 5)",
         "SELECT * FROM Chuv WHERE Key=5",
         points("A", 8, "F"),
         {}},
        {"INSERT INTO Gruz (N, P, Key) VALUES (2, '1', 5)",
         "SELECT * FROM Gruz WHERE Key=5",
         {"Massa", "F"},
         {}},
        {"INSERT INTO Type (Name) VALUES ('К-300')",
         "SELECT * FROM Type",
         join({points("L", 7), {"Direction", "PZ", "SpicaN", "SpicaF", "SpicaD"}}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.insert);
        db_.exec(c.insert);
        SQLite::Statement row(db_, c.select);
        ASSERT_TRUE(row.executeStep());
        for (const std::string& name : c.zero) {
            const SQLite::Column v = row.getColumn(name.c_str());
            // The null check is needed beside the value check: SQLite converts NULL to 0.0, so a
            // column without a default would pass the comparison with zero.
            EXPECT_FALSE(v.isNull()) << name;
            EXPECT_EQ(v.getDouble(), 0.0) << name;
        }
        for (const std::string& name : c.one) {
            const SQLite::Column v = row.getColumn(name.c_str());
            EXPECT_FALSE(v.isNull()) << name;
            EXPECT_EQ(v.getInt(), 1) << name;
        }
    }
}

// A job copy inserts rows without Key and then claims the rows whose Key is
// Null; a default would hide the copied rows from it. Scratch cells that are
// not written must stay empty too.
TEST_F(Schema, ColumnsWithoutDefault) {
    struct Case {
        std::string table;
        std::vector<std::string> columns;
    };
    std::vector<Case> cases;
    // Every job table is checked for Key, then the cell columns F1 to F8 and P1 to P8 are added
    // for the two scratch tables.
    for (const std::string& t : kDataTables) cases.push_back({t, {"Key"}});
    cases.push_back({"Prirar", points("F", 8)});
    cases.push_back({"Corelation", points("P", 8)});
    for (const Case& c : cases) {
        const std::vector<Column> cols = columns(c.table);
        for (const std::string& name : c.columns) {
            SCOPED_TRACE(c.table + "." + name);
            auto it = std::find_if(cols.begin(), cols.end(),
                                   [&](const Column& col) { return col.name == name; });
            // An assertion rather than an expectation, because the lines after it dereference the
            // iterator, which is end() when the column is missing.
            ASSERT_NE(it, cols.end());
            EXPECT_FALSE(it->defaultValue) << it->defaultValue.value_or("");
            // NOT NULL is ruled out too: without a default, such a column would refuse any insert
            // that leaves it out.
            EXPECT_FALSE(it->notNull);
        }
    }
    for (const std::string& t : kDataTables) {
        SCOPED_TRACE(t);
        // The same rule seen from the outside: a row given only N must be found by Key IS NULL.
        // The count is exactly 1 because the table was empty before the insert.
        db_.exec("INSERT INTO " + t + " (N) VALUES (1)");
        EXPECT_EQ(count("SELECT COUNT(*) FROM " + t + " WHERE Key IS NULL"), 1);
    }
}

// Paste writes its columns by position after N, and a job copy inserts by
// position, so the stored order of the fields matters.
TEST_F(Schema, FieldOrder) {
    // The leading columns are compared by position and the remaining ones as a set. A column
    // inserted among the leading ones, or a new one missing from rest, fails the test.
    struct Case {
        std::string table;
        std::vector<std::string> leading;  // in this order
        std::set<std::string> rest;        // after them, any order
    };
    // Grouped by circle, not by field: ScaleName1, ScaleColor1 and so on to ScaleView1, then
    // ScaleName2, which makes 5 x 6 = 30 names.
    std::vector<std::string> circles;
    for (int j = 1; j <= 5; ++j)
        for (const char* f :
             {"ScaleName", "ScaleColor", "ScaleWidth", "ScaleStyle", "ScaleValue", "ScaleView"})
            circles.push_back(numbered(f, j));
    // For Vectors the leading part is N, A1, F1 up to A8, F8, 17 columns, followed by View,
    // Direction and Key in any order. An empty rest means the table must end with its last leading
    // column.
    const std::vector<Case> cases = {
        {"Vectors", join({{"N"}, points("A", 8, "F")}), {"View", "Direction", "Key"}},
        {"Mode", join({{"N"}, points("Param", 26), {"Time", "Mode"}}), {"Key"}},
        {"Gruz", {"N", "P", "Massa", "F", "Prim"}, {"Key"}},
        {"Chuv", join({{"N", "P"}, points("A", 8, "F"), {"Status"}}), {"Direction", "Key"}},
        {"Speed", join({{"N"}, points("P", 8)}), {"Direction", "Key"}},
        {"LowFreq", join({{"N"}, points("P", 8)}), {"Direction", "Key"}},
        {"HighFreq", join({{"N"}, points("P", 8)}), {"Direction", "Key"}},
        // Key, then the header and display fields in the order a job copy lists them.
        {"Config",
         join({{"Key", "Remark", "Men", "Stancia", "Agregat", "Type", "Date"},
               points("Name", 8),
               points("Style", 8),
               points("Visible", 8),
               points("Color", 8),
               points("Width", 8),
               circles}),
         {"Picture"}},
        {"Prirar", join({{"N", "M"}, points("A", 8, "F")}), {}},
        {"Bearning",
         {"Code", "Name", "Dnk", "Dvk", "Ntk", "Dtk", "Uob", "Fnk", "Fvk", "Ftk", "Fsp"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::vector<std::string> names = columnNames(c.table);
        // Stops here if the table has too few columns; otherwise begin() + leading.size() below
        // would run past the end of names.
        ASSERT_GE(names.size(), c.leading.size());
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + c.leading.size()),
                  c.leading);
        EXPECT_EQ(std::set<std::string>(names.begin() + c.leading.size(), names.end()), c.rest);
    }
}

TEST_F(Schema, ReferenceRows) {
    const std::vector<std::string> directions = {"Вертикальное", "Поперечное", "Осевое",
                                                 "ВБ-НБ",        "ЛБ-ПБ",      "Неопределенное"};
    std::vector<std::string> found;
    SQLite::Statement st(db_, "SELECT Code, Name FROM Direction ORDER BY Code");
    while (st.executeStep()) {
        // The codes must run from 1 without a gap: found is empty at the first row, so 1 is
        // expected, then 2, up to 6 for the last name.
        EXPECT_EQ(st.getColumn(0).getInt(), static_cast<int>(found.size()) + 1);
        found.push_back(st.getColumn(1).getString());
    }
    EXPECT_EQ(found, directions);

    EXPECT_EQ(count("SELECT COUNT(*) FROM Version"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Version WHERE Version IS NOT NULL"), 1);

    // Every expected table except Direction, Version and Bearning must be delivered without rows.
    // The other tests lean on this when they expect exact counts.
    for (const char* empty :
         {"Config", "Men", "Stancia", "Agregat", "Type", "Vectors", "Mode", "Gruz", "Chuv", "Speed",
          "LowFreq", "HighFreq", "Prirar", "PrirarMax", "Corelation", "Zakaz"})
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + empty), 0) << empty;
}

// Records of the catalogue source: line breaks inside quoted fields do not end one.
int csvDataRows(const std::filesystem::path& path) {
    // Opened as binary so that line ends arrive unchanged on every platform; the loop deals with
    // the carriage returns itself.
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int records = 0;
    bool quoted = false, content = false;
    for (char c : text) {
        // A doubled quote inside a quoted field flips the flag twice and so leaves it as it was.
        if (c == '"') quoted = !quoted;
        if (c == '\n' && !quoted) {
            // Adds 1 only if the line held something, so blank lines do not count, including those
            // with just a carriage return. The text h, a, an empty line and b gives 3 records,
            // hence 2 data rows.
            records += content;
            content = false;
        } else if (c != '\r') {
            content = true;
        }
    }
    // Counts a last record that has no line break after it.
    records += content;
    return records - 1;  // header
}

TEST_F(Schema, BearingCatalogue) {
    const auto csv = std::filesystem::path(KORVANTA_DATA_SOURCES) / "bearings.csv";
    ASSERT_TRUE(std::filesystem::exists(csv)) << csv;
    const int rows = csvDataRows(csv);
    // An unreadable or empty source gives -1 and one with a header alone gives 0. Stopping here
    // keeps the comparisons below from running against such a number.
    ASSERT_GT(rows, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Bearning"), rows);
    // With as many rows as the source, a lowest code of 1 and a highest code equal to the row
    // count, unique codes leave no gap.
    EXPECT_EQ(count("SELECT MIN(Code) FROM Bearning"), 1);
    EXPECT_EQ(count("SELECT MAX(Code) FROM Bearning"), rows);

    const char* values[] = {"Name", "Dnk", "Dvk", "Ntk", "Dtk", "Uob", "Fnk", "Fvk", "Ftk", "Fsp"};
    for (const char* v : values)
        EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM Bearning WHERE ") + v + " IS NULL"), 0)
            << v;

    // The first row of the source, field by field, pins the column mapping.
    SQLite::Statement first(db_, "SELECT * FROM Bearning WHERE Code=1");
    ASSERT_TRUE(first.executeStep());
    EXPECT_EQ(first.getColumn("Name").getString(), "6203");
    EXPECT_DOUBLE_EQ(first.getColumn("Dnk").getDouble(), 40);
    EXPECT_DOUBLE_EQ(first.getColumn("Dvk").getDouble(), 17);
    EXPECT_EQ(first.getColumn("Ntk").getInt(), 8);
    EXPECT_DOUBLE_EQ(first.getColumn("Dtk").getDouble(), 6.747);
    EXPECT_DOUBLE_EQ(first.getColumn("Uob").getDouble(), 0);
    EXPECT_DOUBLE_EQ(first.getColumn("Fnk").getDouble(), 3.0531);
    EXPECT_DOUBLE_EQ(first.getColumn("Fvk").getDouble(), 4.9469);
    EXPECT_DOUBLE_EQ(first.getColumn("Ftk").getDouble(), 1.9937);
    EXPECT_DOUBLE_EQ(first.getColumn("Fsp").getDouble(), 0.3816);

    // Every row obeys the bearing relations, so no column was swapped anywhere:
    // outer + inner ring frequency = Z, outer = Z x cage, cage below one half.
    SQLite::Statement all(db_, "SELECT Name, Dnk, Dvk, Ntk, Dtk, Fnk, Fvk, Fsp FROM Bearning");
    while (all.executeStep()) {
        SCOPED_TRACE(all.getColumn(0).getString());
        const double dnk = all.getColumn(1).getDouble(), dvk = all.getColumn(2).getDouble();
        const int z = all.getColumn(3).getInt();
        const double dtk = all.getColumn(4).getDouble(), fnk = all.getColumn(5).getDouble(),
                     fvk = all.getColumn(6).getDouble(), fsp = all.getColumn(7).getDouble();
        EXPECT_LT(dvk, dnk);
        EXPECT_LT(dtk, (dnk - dvk) / 2);
        // Two frequencies rounded to four decimals can be off by 1e-4 together; the tolerance is
        // twice that. For the first row 3.0531 + 4.9469 = 8, its Ntk.
        EXPECT_NEAR(fnk + fvk, z, 2e-4);
        // The rounding error of the cage frequency, up to 5e-5, is multiplied by z, and that of
        // fnk is added. For the first row 8 x 0.3816 = 3.0528 differs from 3.0531 by 0.0003,
        // within the allowed 0.00045.
        EXPECT_NEAR(fnk, z * fsp, z * 5e-5 + 5e-5);
        EXPECT_LT(fnk, fvk);
        EXPECT_LT(fsp, 0.5);
    }
}

// A new row gets the highest key of its table, and the key of a deleted row is
// never handed out again (a job copy finds its new row as the highest key).
TEST_F(Schema, AutoNumberKeysOnlyGrow) {
    const std::pair<const char*, const char*> cases[] = {{"Config", "Key"},
                                                         {"Men", "Code"},
                                                         {"Stancia", "Code"},
                                                         {"Agregat", "Code"},
                                                         {"Type", "Code"}};
    for (const auto& [table, key] : cases) {
        SCOPED_TRACE(table);
        // Copied into strings so that the comparison with "Config" below compares text; on the
        // const char pointers it would compare addresses. Config needs its own insert because it
        // has no Name column.
        const std::string t = table, k = key;
        const std::string insert = t == "Config" ? "INSERT INTO Config (Remark) VALUES ('x')"
                                                 : "INSERT INTO " + t + " (Name) VALUES ('x')";
        std::vector<int64_t> keys;
        for (int i = 0; i < 3; ++i) {
            db_.exec(insert);
            keys.push_back(db_.getLastInsertRowid());
        }
        EXPECT_GT(keys[0], 0);
        EXPECT_LT(keys[0], keys[1]);
        EXPECT_LT(keys[1], keys[2]);
        // Deleting the highest row is the case that matters. With keys 1, 2, 3 a plain INTEGER
        // PRIMARY KEY would hand out 3 again, while AUTOINCREMENT goes on with 4.
        db_.exec("DELETE FROM " + t + " WHERE " + k + "=" + std::to_string(keys[2]));
        db_.exec(insert);
        const int64_t next = db_.getLastInsertRowid();
        EXPECT_GT(next, keys[2]);
        // Ties the rowid reported by SQLite to the named key column and shows that the newest row
        // is the one MAX finds.
        EXPECT_EQ(db_.execAndGet("SELECT MAX(" + k + ") FROM " + t).getInt64(), next);
    }
}

}  // namespace
