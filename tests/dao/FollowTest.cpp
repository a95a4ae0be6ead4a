// Recordsets follow what is written elsewhere on their connection: through another
// recordset, a statement, or the raw connection.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "dao/Database.h"
#include "dao/Recordset.h"

using dao::Database;
using dao::Recordset;

namespace {

// A reference book as the program keeps them: an AutoNumber code, a name and a
// number that other windows read (the spokes of a unit type).
class BookFile {
public:
    // Starts from an empty file, which SQLite opens as an empty database, and adds three rows that
    // get codes 1, 2 and 3. SpicaN is the last character of the name, so Б-1 gets 1. By name the
    // rows run А-3, Б-1, В-2, which differs from the code order and lets a test tell the sorted
    // dynaset from the table.
    BookFile() {
        path_ = dir_.filePath("b.mdb");
        QFile f(path_);
        f.open(QIODevice::WriteOnly);
        f.close();
        db = Database::Open(path_);
        db->Execute(
            "CREATE TABLE Book (Code INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(50) COLLATE NOCASE, "
            "SpicaN LONG DEFAULT 0)");
        for (const char* n : {"Б-1", "В-2", "А-3"})
            db->Execute("INSERT INTO Book (Name, SpicaN) VALUES (?, ?)",
                        {QString::fromUtf8(n), QString::fromUtf8(n).right(1).toInt()});
    }

    std::shared_ptr<Database> db;

private:
    QTemporaryDir dir_;
    QString path_;
};

// Gives a row as name/number, for example А-3/3. Reading a row that has been deleted throws
// dao::Error, which currentText relies on.
QString rowText(const Recordset& rs) {
    return rs.Value("Name").toString() + "/" + QString::number(rs.Value("SpicaN").toInt());
}

// Moves the recordset it is given and leaves it past the last row, so a test walks a clone when
// the position matters.
QString walk(Recordset& rs) {
    QStringList out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out << rowText(rs);
    return out.join(",");
}

QString currentText(const Recordset& rs) {
    try {
        return rowText(rs);
    } catch (const dao::Error&) {
        return "deleted";
    }
}

// One change made elsewhere, in the words of the program's windows.
struct Op {
    // Add and Clear leave code at 0; only Rename and Add use name and spica.
    enum Kind { Rename, Delete, Add, Clear } kind;
    int code = 0;
    const char* name = "";
    int spica = 0;
};

// The three roads a write can take.
enum class Via { Recordset, Execute, Raw };

void apply(Database& db, Via via, const Op& op) {
    const QString name = QString::fromUtf8(op.name);
    if (via == Via::Recordset) {
        // One query serves all four kinds: for Clear the second parameter is 1 and every row
        // matches, otherwise only the row with the given code does. Add passes code 0, which no
        // row has, so it works on an empty recordset.
        auto rs = db.OpenRecordset("SELECT * FROM Book WHERE Code=? OR ?=1", {op.code, op.kind == Op::Clear ? 1 : 0});
        switch (op.kind) {
            case Op::Rename:
                rs->Edit();
                rs->SetValue("Name", name);
                rs->SetValue("SpicaN", op.spica);
                rs->Update();
                break;
            case Op::Delete: rs->Delete(); break;
            case Op::Clear:
                // Delete leaves the recordset on the row it removed, so MoveNext is still needed
                // to reach the following one.
                for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) rs->Delete();
                break;
            case Op::Add:
                rs->AddNew();
                rs->SetValue("Name", name);
                rs->SetValue("SpicaN", op.spica);
                rs->Update();
                break;
        }
        return;
    }
    QString sql;
    dao::Params params;
    switch (op.kind) {
        case Op::Rename:
            sql = "UPDATE Book SET Name=?, SpicaN=? WHERE Code=?";
            params = {name, op.spica, op.code};
            break;
        case Op::Delete:
            sql = "DELETE FROM Book WHERE Code=?";
            params = {op.code};
            break;
        case Op::Clear: sql = "DELETE * FROM Book"; break;
        case Op::Add:
            sql = "INSERT INTO Book (Name, SpicaN) VALUES (?, ?)";
            params = {name, op.spica};
            break;
    }
    if (via == Via::Execute) {
        db.Execute(sql, params);
        return;
    }
    // DELETE * is Access syntax, which Execute takes but SQLite itself does not, so the raw
    // statement needs the plain form.
    if (op.kind == Op::Clear) sql = "DELETE FROM Book";
    SQLite::Statement st(db.raw(), sql.toStdString());
    // SQLite numbers its parameters from 1, hence the added one when binding.
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].typeId() == QMetaType::QString)
            st.bind(static_cast<int>(i) + 1, params[i].toString().toStdString());
        else
            st.bind(static_cast<int>(i) + 1, params[i].toInt());
    }
    st.exec();
}

// The change happens between taking the clone and reading either recordset, so walk, current and
// next all describe what is seen without a re-query.
struct FollowCase {
    const char* name;
    const char* source;  // a table name opens the table itself, a query a dynaset
    int standOn;         // Code of the row the recordset stands on before the change
    std::vector<Op> ops;
    const char* walk;     // a clone made before the change, walked after it
    const char* current;  // the row stood on, read after the change
    const char* next;     // the row MoveNext reaches from there
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(Via v, std::ostream* os) { *os << static_cast<int>(v); }

// The filter gives a rename something to break: a row whose SpicaN becomes 200 no longer meets it,
// yet the open dynaset must keep the row.
const char* kDynaset = "SELECT * FROM Book WHERE SpicaN < 100 ORDER BY Name";

// Codes come from AUTOINCREMENT and are not reused after a clear: in TableEmptiedAndRefilledTwice
// the first refill takes codes 4 and 5, the second 6 and 7. The recordset stood on code 1, so it
// reads as deleted and MoveNext goes to code 6, З-3. In DynasetRowDeletedUnderIt the place of the
// lost row is kept, so MoveNext from Б-1 reaches В-2.
const FollowCase kCases[] = {
    {"RenameSeenByTheTable", "Book", 2, {{Op::Rename, 2, "ТВВ-320", 4}}, "Б-1/1,ТВВ-320/4,А-3/3", "ТВВ-320/4",
     "А-3/3"},
    {"RenameSeenByADynasetInItsOldOrder", kDynaset, 2, {{Op::Rename, 2, "Г-9", 200}}, "А-3/3,Б-1/1,Г-9/200",
     "Г-9/200", "<eof>"},
    {"TableStaysOnItsRowWhenOthersGo", "Book", 3, {{Op::Delete, 1}, {Op::Add, 0, "Д-5", 5}},
     "В-2/2,А-3/3,Д-5/5", "А-3/3", "Д-5/5"},
    {"TableRowDeletedUnderIt", "Book", 2, {{Op::Delete, 2}}, "Б-1/1,А-3/3", "deleted", "А-3/3"},
    {"DynasetRowDeletedUnderIt", kDynaset, 1, {{Op::Delete, 1}}, "А-3/3,В-2/2", "deleted", "В-2/2"},
    {"DynasetDoesNotTakeNewRows", kDynaset, 3, {{Op::Add, 0, "Ё-7", 7}}, "А-3/3,Б-1/1,В-2/2", "А-3/3", "Б-1/1"},
    {"TableEmptiedAndRefilledTwice",
     "Book",
     1,
     {{Op::Clear}, {Op::Add, 0, "Е-1", 1}, {Op::Add, 0, "Ж-2", 2}, {Op::Clear}, {Op::Add, 0, "З-3", 3},
      {Op::Add, 0, "И-4", 4}},
     "З-3/3,И-4/4",
     "deleted",
     "З-3/3"},
};

class FollowTable : public ::testing::TestWithParam<std::tuple<FollowCase, Via>> {};

TEST_P(FollowTable, ShowsTheRowsAsTheyAre) {
    const auto& [c, via] = GetParam();
    BookFile file;
    auto rs = file.db->OpenRecordset(c.source);
    // The clone has a position of its own, so walking it later leaves rs on the row under test.
    auto clone = rs->Clone();
    rs->FindFirst("Code=?", {c.standOn});
    ASSERT_FALSE(rs->NoMatch());

    for (const Op& op : c.ops) apply(*file.db, via, op);

    EXPECT_EQ(walk(*clone), QString::fromUtf8(c.walk));
    EXPECT_EQ(clone->RecordCount(), QString::fromUtf8(c.walk).split(',').size());
    EXPECT_EQ(currentText(*rs), QString::fromUtf8(c.current));
    rs->MoveNext();
    EXPECT_EQ(rs->Eof() ? QString("<eof>") : currentText(*rs), QString::fromUtf8(c.next));
}

// Each of the seven cases runs once for each way of writing, 21 tests in all, and the expected
// texts are the same for the three.
INSTANTIATE_TEST_SUITE_P(Cases, FollowTable,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Via::Recordset, Via::Execute, Via::Raw)),
                         [](const auto& info) {
                             const Via via = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) +
                                    (via == Via::Recordset ? "_ThroughRecordset"
                                     : via == Via::Execute ? "_ThroughExecute"
                                                           : "_ThroughRawConnection");
                         });

// Statements the engine starts on the connection while `read` runs.
int statementsDuring(Database& db, const std::function<void()>& read) {
    int count = 0;
    // The callback fires when a statement begins to run and adds one to the count through the
    // context pointer.
    sqlite3_trace_v2(
        db.raw().getHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void* n, void*, void*) {
            ++*static_cast<int*>(n);
            return 0;
        },
        &count);
    read();
    // The hook holds a pointer to the local count, so it is removed before the function returns.
    sqlite3_trace_v2(db.raw().getHandle(), 0, nullptr, nullptr);
    return count;
}

TEST(Follow, ReadingCostsNoQueryUntilSomethingChangesAndThenOnlyTheRowChanged) {
    BookFile file;
    auto dynaset = file.db->OpenRecordset(kDynaset);
    auto table = file.db->OpenRecordset("Book");
    auto readAll = [&] {
        walk(*dynaset);
        walk(*table);
    };
    EXPECT_EQ(statementsDuring(*file.db, readAll), 2) << "the values are read when first needed";
    EXPECT_EQ(statementsDuring(*file.db, readAll), 0);
    file.db->Execute("UPDATE Book SET SpicaN=9 WHERE Code=2");
    // Both recordsets hold this row, so one update costs one read in each rather than a fresh pass
    // over all rows.
    EXPECT_EQ(statementsDuring(*file.db, readAll), 2) << "one row read again by each";
    EXPECT_EQ(statementsDuring(*file.db, readAll), 0);
    dynaset->FindFirst("Code=2");
    EXPECT_EQ(dynaset->Value("SpicaN").toInt(), 9);
    dynaset->Edit();
    dynaset->SetValue("SpicaN", 8);
    // The single statement is the UPDATE itself; the recordset takes the values it wrote as
    // current.
    EXPECT_EQ(statementsDuring(*file.db, [&] { dynaset->Update(); }), 1) << "its own write is not read back";
    EXPECT_EQ(statementsDuring(*file.db, [&] { walk(*dynaset); }), 0);
}

TEST(Follow, LargeSetsReadOnlyWhatIsAskedAndFindInTheTable) {
    BookFile file;
    {
        // One transaction around the inserts spares a separate commit for each of the 297 rows.
        Database::Transaction t(*file.db);
        for (int i = 4; i <= 300; ++i)
            file.db->Execute("INSERT INTO Book (Name, SpicaN) VALUES (?, ?)", {QString::fromUtf8("Имя %1").arg(i), i});
        t.commit();
    }
    // Sorted downwards, SpicaN at position p is 300 - p, which gives the results of the searches
    // below: going on from 150 the first number under 10 is 9, and the last one over 295 is 296.
    auto rs = file.db->OpenRecordset("SELECT * FROM Book ORDER BY SpicaN DESC");
    EXPECT_EQ(rs->RecordCount(), 300);
    EXPECT_EQ(statementsDuring(*file.db, [&] { rs->MoveLast(); rs->Value("Name"); }), 1)
        << "the last rows alone";
    EXPECT_EQ(rs->Value("SpicaN").toInt(), 1);

    // SQLite's own NOCASE folds ASCII letters only, so this match on Cyrillic text needs the wider
    // case folding of the database layer.
    rs->FindFirst("Name = 'ИМЯ 150'");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Value("SpicaN").toInt(), 150);
    rs->FindNext("SpicaN < ?", {10});
    EXPECT_EQ(rs->Value("SpicaN").toInt(), 9);
    rs->FindPrevious("SpicaN = 299");
    EXPECT_EQ(rs->Value("SpicaN").toInt(), 299);
    rs->FindFirst("SpicaN > 10 AND SpicaN < 290");  // many rows meet it
    EXPECT_EQ(rs->Value("SpicaN").toInt(), 289);
    rs->FindNext("SpicaN > 10 AND SpicaN < 290");
    EXPECT_EQ(rs->Value("SpicaN").toInt(), 288);
    rs->FindLast("SpicaN > 295");
    EXPECT_EQ(rs->Value("SpicaN").toInt(), 296);

    // Neither deleted row is the current one, so the position can still be checked: a failed
    // FindFirst must leave it on 296.
    file.db->Execute("DELETE FROM Book WHERE SpicaN IN (100, 2)");
    rs->FindFirst("SpicaN = 100");
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->Value("SpicaN").toInt(), 296) << "stays where it was";
    int rows = 0, last = 0;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++rows) last = rs->Value("SpicaN").toInt();
    EXPECT_EQ(rows, 298);
    EXPECT_EQ(last, 1);
}

TEST(Follow, RolledBackWritesAreUndoneInTheRowsToo) {
    BookFile file;
    auto table = file.db->OpenRecordset("Book");
    {
        // Left without a commit, so its destructor rolls both writes back at the closing brace.
        Database::Transaction t(*file.db);
        file.db->Execute("UPDATE Book SET Name='X' WHERE Code=1");
        file.db->Execute("INSERT INTO Book (Name) VALUES ('Y')");
        EXPECT_EQ(walk(*table), "X/1,В-2/2,А-3/3,Y/0");
    }
    EXPECT_EQ(walk(*table), QString::fromUtf8("Б-1/1,В-2/2,А-3/3"));
    {
        // This transaction is started on the connection itself, so the recordsets must notice a
        // rollback that does not go through Database::Transaction.
        SQLite::Transaction raw(file.db->raw());
        file.db->Execute("DELETE FROM Book WHERE Code=3");
        EXPECT_EQ(table->RecordCount(), 2);
    }
    EXPECT_EQ(walk(*table), QString::fromUtf8("Б-1/1,В-2/2,А-3/3"));
}

TEST(Follow, LongRunsOfWritesAreFollowedToo) {
    BookFile file;
    auto dynaset = file.db->OpenRecordset(kDynaset);
    auto table = file.db->OpenRecordset("Book");
    table->MoveLast();
    {
        Database::Transaction t(*file.db);
        // These rows come after the dynaset was opened, so it ignores them; the table counts them,
        // giving 3 + 3000 - 1 = 3002 once code 2 is deleted.
        for (int i = 0; i < 3000; ++i) file.db->Execute("INSERT INTO Book (Name, SpicaN) VALUES ('n', ?)", {i});
        file.db->Execute("UPDATE Book SET SpicaN=SpicaN+10");
        file.db->Execute("DELETE FROM Book WHERE Code=2");
        t.commit();
    }
    EXPECT_EQ(walk(*dynaset), QString::fromUtf8("А-3/13,Б-1/11"));
    EXPECT_EQ(table->RecordCount(), 3002);
    EXPECT_EQ(rowText(*table), QString::fromUtf8("А-3/13")) << "still on the row it stood on";
}

TEST(Follow, RequeryTakesNewRowsAndClonesKeepTheirRow) {
    BookFile file;
    auto rs = file.db->OpenRecordset(kDynaset);
    auto clone = rs->Clone();
    // Parks the clone on В-2, at position 2; after the re-query Аа sorts before it and the same
    // row is at position 3.
    clone->MoveLast();
    file.db->Execute("INSERT INTO Book (Name, SpicaN) VALUES ('Аа', 5)");
    EXPECT_EQ(rs->RecordCount(), 3);
    // A re-query on rs renews the set that the clone reads as well.
    rs->Requery();
    EXPECT_EQ(walk(*rs), QString::fromUtf8("А-3/3,Аа/5,Б-1/1,В-2/2"));
    EXPECT_EQ(rowText(*clone), QString::fromUtf8("В-2/2"));
    EXPECT_EQ(clone->AbsolutePosition(), 3);
}

// A grid reads rows by their marks: the stamp of a row changes when its values may
// have, and only then; reading by mark never moves the recordset.
TEST(Follow, RowMarksChangeWithTheRowAndReadingByMarkLeavesThePosition) {
    BookFile file;
    for (const QString& source : {QString(kDynaset), QStringLiteral("Book")}) {
        SCOPED_TRACE(source.toStdString());
        auto rs = file.db->OpenRecordset(source);
        rs->MoveLast();
        const std::vector<dao::RowMark> before = rs->RowMarks();
        ASSERT_EQ(before.size(), 3u);
        std::vector<QVariant> values;
        ASSERT_TRUE(rs->ReadRow(before[0], 0, values));
        // Values follow the column order of Book: 0 is Code, 1 is Name and 2 is SpicaN.
        const QString firstName = values[1].toString();
        EXPECT_EQ(rs->AbsolutePosition(), 2) << "reading by mark does not move";

        // Another write to one row: that row's stamp moves, the others' stay.
        file.db->Execute("UPDATE Book SET SpicaN=SpicaN+10 WHERE Name=?", {firstName});
        const std::vector<dao::RowMark> after = rs->RowMarks();
        ASSERT_EQ(after.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(after[i].id, before[i].id);
            // Only the first row was written, so its mark must differ while the other two still
            // compare equal, stamp included.
            EXPECT_EQ(after[i] == before[i], i != 0) << i;
        }
        ASSERT_TRUE(rs->ReadRow(after[0], 0, values));
        EXPECT_GE(values[2].toInt(), 10) << "the values as they are now";

        // A re-query keeps the marks of the rows it takes back; a new row has its own,
        // and a row deleted is gone from the marks and unreadable by its old one.
        file.db->Execute("INSERT INTO Book (Name, SpicaN) VALUES ('Я-9', 9)");
        // The dynaset takes in Я-9 only here; the table would show it without the call.
        rs->Requery();
        const std::vector<dao::RowMark> requeried = rs->RowMarks();
        ASSERT_EQ(requeried.size(), 4u);
        for (const dao::RowMark& m : after)
            EXPECT_NE(std::find(requeried.begin(), requeried.end(), m), requeried.end());
        file.db->Execute("DELETE FROM Book WHERE Name='Я-9'");
        EXPECT_EQ(rs->RowMarks().size(), 3u);
        // Picks out the mark of Я-9, the only one in the re-queried list that the earlier list
        // lacks.
        const auto gone = std::find_if(requeried.begin(), requeried.end(), [&](const dao::RowMark& m) {
            return std::find(after.begin(), after.end(), m) == after.end();
        });
        ASSERT_NE(gone, requeried.end());
        EXPECT_FALSE(rs->ReadRow(*gone, 3, values));
        // A written row has a new mark, the one the recordset gives as current.
        rs->MoveFirst();
        const dao::RowMark was = rs->CurrentMark();
        rs->Edit();
        rs->SetValue("SpicaN", 42);
        rs->Update();
        // The id names the row and stays, while the stamp changes with the write.
        EXPECT_NE(rs->CurrentMark(), was);
        EXPECT_EQ(rs->CurrentMark().id, was.id);
        file.db->Execute("UPDATE Book SET SpicaN=SpicaN-10 WHERE Name=?", {firstName});
    }
    // Marks are unique across recordsets: the same rows opened anew are all new marks.
    auto a = file.db->OpenRecordset(kDynaset);
    auto b = file.db->OpenRecordset(kDynaset);
    const auto ma = a->RowMarks(), mb = b->RowMarks();
    ASSERT_EQ(ma.size(), mb.size());
    // The same query gives the same rows in the same order, so the ids agree index by index and
    // only the stamps differ.
    for (std::size_t i = 0; i < ma.size(); ++i) {
        EXPECT_EQ(ma[i].id, mb[i].id);
        EXPECT_NE(ma[i].stamp, mb[i].stamp);
    }
}

TEST(Follow, WritesAreAnnouncedOnceTheyEnd) {
    BookFile file;
    std::vector<dao::Change> seen;
    const int id = file.db->Watch([&](const std::vector<dao::Change>& batch) {
        seen.insert(seen.end(), batch.begin(), batch.end());
    });
    file.db->Execute("UPDATE Book SET SpicaN=5 WHERE Code=2");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].table, "Book");
    EXPECT_EQ(seen[0].row, 2);
    EXPECT_EQ(seen[0].kind, dao::Change::Edited);

    seen.clear();
    auto rs = file.db->OpenRecordset("Book");
    rs->AddNew();
    rs->SetValue("Name", "Z");
    rs->Update();
    file.db->Execute("DELETE * FROM Book");
    // One added row and four deleted ones: the three from the start and code 4, just inserted.
    ASSERT_EQ(seen.size(), 5u) << "an emptied table is told row by row";
    EXPECT_EQ(seen[0].kind, dao::Change::Added);
    EXPECT_EQ(seen[0].row, 4);
    EXPECT_EQ(seen[4].kind, dao::Change::Deleted);

    file.db->Unwatch(id);
    seen.clear();
    file.db->Execute("INSERT INTO Book (Name) VALUES ('Q')");
    EXPECT_TRUE(seen.empty());
}

}  // namespace

TEST(Follow, DroppingATableDropsItAndClearingOneStillCountsItsRows) {
    BookFile file;
    file.db->Execute("CREATE TABLE Scratch (N LONG)");
    file.db->Execute("INSERT INTO Scratch (N) VALUES (1)");
    file.db->Execute("DROP TABLE Scratch");
    EXPECT_THROW(file.db->Scalar("SELECT COUNT(*) FROM Scratch"), dao::Error) << "the drop must not be skipped";

    auto table = file.db->OpenRecordset("Book");
    // For a DELETE without WHERE SQLite can drop all rows at once, and it then calls no update
    // hook, so following single rows depends on the slower way.
    file.db->Execute("DELETE FROM Book");
    EXPECT_EQ(file.db->RecordsAffected(), 3) << "a clear still deletes row by row";
    EXPECT_EQ(table->RecordCount(), 0);
}

// --- Re-query after a few changes ---------------------------------------------------

struct RequeryCase {
    const char* name;
    const char* sql;  // applied to the runs table before the re-query
};

class RequeryAfterChanges : public ::testing::TestWithParam<RequeryCase> {};

// A run table as the table windows read it: ordered by run number with ties and
// empty numbers, some rows of another job. After the change the re-queried set holds
// exactly what the query opened afresh gives, in the same order.
TEST_P(RequeryAfterChanges, GivesWhatTheQueryGives) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.mdb");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.close();
    auto db = Database::Open(path);
    // With no primary key declared, the cases address rows by rowid, which is i + 1 for the row
    // inserted at step i.
    db->Execute("CREATE TABLE Runs (N LONG, A1 SINGLE DEFAULT 0, Direction BYTE, Key LONG)");
    {
        Database::Transaction t(*db);
        // The key term is 1 + (i % 3) / 2, so every third row gets key 2, while even steps get
        // direction 1. The query therefore starts with 67 rows, and steps divisible by 17 leave N
        // empty.
        for (int i = 0; i < 200; ++i)
            db->Execute("INSERT INTO Runs (N, A1, Direction, Key) VALUES (?, ?, ?, ?)",
                        {i % 17 == 0 ? QVariant() : QVariant(i % 50), i * 0.5, 1 + i % 2, 1 + i % 3 / 2});
        t.commit();
    }
    // Ties in N have no second sort key, so their order is whatever SQLite yields, and the
    // re-query has to arrive at that same order.
    const QString sql = "SELECT * FROM Runs WHERE Key=? AND Direction=1 ORDER BY N";
    auto rs = db->OpenRecordset(sql, {1});
    // An empty number prints as empty text before the slash, so NULL rows take part in the
    // comparison too.
    const auto rows = [](Recordset& r) {
        QStringList out;
        for (r.MoveFirst(); !r.Eof(); r.MoveNext())
            out << r.Value("N").toString() + "/" + QString::number(r.Value("A1").toDouble());
        return out;
    };
    rows(*rs);  // values read, as a window would have read them
    db->Execute(QString::fromUtf8(GetParam().sql));
    rs->Requery();
    auto fresh = db->OpenRecordset(sql, {1});
    EXPECT_EQ(rs->RecordCount(), fresh->RecordCount());
    EXPECT_EQ(rows(*rs), rows(*fresh));
}

// Row 150 was inserted at step 149 with direction 2 and key 2, so its update brings it into the
// set. ManyRowsChanged turns N into 50 - N, which reverses the order of the numbers while NULL
// stays NULL.
INSTANTIATE_TEST_SUITE_P(
    Changes, RequeryAfterChanges,
    ::testing::Values(
        RequeryCase{"NothingChanged", "UPDATE Runs SET A1 = A1 WHERE 0"},
        RequeryCase{"RowAddedAtTheEnd", "INSERT INTO Runs (N, A1, Direction, Key) VALUES (99, 7, 1, 1)"},
        RequeryCase{"RowAddedAmongEqualNumbers", "INSERT INTO Runs (N, A1, Direction, Key) VALUES (3, 7, 1, 1)"},
        RequeryCase{"RowAddedWithoutNumber", "INSERT INTO Runs (A1, Direction, Key) VALUES (7, 1, 1)"},
        RequeryCase{"RowOfAnotherDirection", "INSERT INTO Runs (N, A1, Direction, Key) VALUES (5, 7, 2, 1)"},
        RequeryCase{"NumberChanged", "UPDATE Runs SET N = 0 WHERE rowid = 40"},
        RequeryCase{"RowMovedToAnotherJob", "UPDATE Runs SET Key = 2 WHERE rowid = 2"},
        RequeryCase{"RowMovedIntoTheJob", "UPDATE Runs SET Key = 1, Direction = 1 WHERE rowid = 150"},
        RequeryCase{"RowDeleted", "DELETE FROM Runs WHERE rowid = 4"},
        // A text typed into the number column sorts after every number.
        RequeryCase{"TextAsNumber", "INSERT INTO Runs (N, A1, Direction, Key) VALUES ('5,5', 7, 1, 1)"},
        RequeryCase{"NumberAfterText", "UPDATE Runs SET N = 'x' WHERE rowid = 6"},
        RequeryCase{"ManyRowsChanged", "UPDATE Runs SET N = 50 - N WHERE Key = 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Follow, AnEngineFailureWhileReadingRowsIsTheLayersOwnError) {
    BookFile file;
    // Opening does not read the values, so the first read happens after the table is gone.
    auto rs = file.db->OpenRecordset("SELECT * FROM Book ORDER BY Code");
    // Gone behind the layer's back: the rows not yet read can no longer be read.
    ASSERT_EQ(sqlite3_exec(file.db->raw().getHandle(), "DROP TABLE Book", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        rs->Value("Name");
        FAIL() << "reading a row of a dropped table must fail";
    } catch (const dao::Error& e) {
        // The message must carry both the layer's own wording and the engine's text, which names
        // the table.
        EXPECT_TRUE(e.message().contains("Сообщение ядра базы данных")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("Book")) << e.message().toStdString();
    } catch (const std::exception& e) {
        FAIL() << "the engine's own exception escaped: " << e.what();
    }
}
