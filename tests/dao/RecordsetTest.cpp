/*
 * Runs the dao layer against a real SQLite file that the fixture builds afresh in a temporary
 * folder for each of its tests. The tests move, search and edit through a Recordset, then often
 * read the same cells back with Scalar, which checks what reached the table apart from what the
 * recordset shows. Later ones lend out statements, write blocks of rows, switch to the write-ahead
 * log and compact the file, with second connections on the same path to see what others would see.
 * The last tests need no fixture: they cover files that cannot be opened, the rewriting of SQL
 * text and the reading of stored dates.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <limits>

#include "dao/Database.h"
#include "dao/JetSql.h"
#include "dao/Recordset.h"
#include "dao/Statement.h"

using dao::Database;
using dao::FieldType;
using dao::Recordset;

namespace {

// A small file with one table of each kind the program uses: an AutoNumber table
// with text, and a data table whose Key has no default.
class DaoFixture : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.filePath("t.mdb");
        {
            // Open refuses a path where no file is, so an empty one is made first; SQLite takes a
            // file of zero length for an empty database. The block ends before Open so that the
            // handle is closed by then.
            QFile f(path_);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        db_ = Database::Open(path_);
        db_->Execute(
            "CREATE TABLE Men (Code INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(255) COLLATE NOCASE)");
        db_->Execute(
            "CREATE TABLE Vectors (N LONG, A1 SINGLE DEFAULT 0, F1 LONG DEFAULT 0, "
            "View BOOLEAN NOT NULL DEFAULT 1, Direction BYTE, Key LONG, Remark TEXT COLLATE NOCASE, "
            "D DATETIME, Pic LONGBINARY)");
        // The AutoNumber follows this order: `Петров` gets Code 1, `Ёлкин` 4 and `алексеев` 5.
        // Tests below rely on these numbers, and on 6 being the next.
        for (const char* n : {"Петров", "иванов", "Сидоров", "Ёлкин", "алексеев"})
            db_->Execute("INSERT INTO Men (Name) VALUES (?)", {QString::fromUtf8(n)});
        // Gives A1 = 10.5, 21, 31.5 and F1 = 30, 60, 90 for N = 1, 2, 3. View takes its default of
        // 1, while Remark, D and Pic stay Null.
        for (int n = 1; n <= 3; ++n)
            db_->Execute("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (?, ?, ?, 1, 7)",
                         {n, 10.5 * n, 30 * n});
    }

    // Declared before `db_`, so it is destroyed after it: the fixture lets go of the database
    // before the folder is removed.
    QTemporaryDir dir_;
    QString path_;
    std::shared_ptr<Database> db_;
};

TEST_F(DaoFixture, MovesAndCountsOverTheRows) {
    auto rs = db_->OpenRecordset("Select * From Vectors WHERE Key=7 Order By N");
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Value("N").toInt(), 1);
    rs->MoveLast();
    EXPECT_EQ(rs->Value("N").toInt(), 3);
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    rs->MoveNext();  // staying past the end is harmless
    EXPECT_TRUE(rs->Eof());
    // The position past the end is one step after the last row however often MoveNext was called
    // there, so a single step back lands on N=3. The start works the same way: from Bof one
    // MoveNext reaches N=1.
    rs->MovePrevious();
    EXPECT_EQ(rs->Value("N").toInt(), 3);
    rs->MoveFirst();
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    rs->MoveNext();
    EXPECT_EQ(rs->Value("n").toInt(), 1) << "field names ignore case";

    auto empty = db_->OpenRecordset("Select * From Vectors WHERE Key=0");
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_EQ(empty->RecordCount(), 0);
    // With no row to stand on, reading a field raises an error and does not pass for a Null.
    EXPECT_THROW(empty->Value("N"), dao::Error);
}

TEST_F(DaoFixture, FindFirstLeavesTheRowOnNoMatch) {
    auto rs = db_->OpenRecordset("Select * From Vectors Order By N");
    rs->FindFirst("N=2");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_DOUBLE_EQ(rs->Value("A1").toDouble(), 21.0);
    // A failed search sets NoMatch and keeps the row, so callers must ask NoMatch before they
    // read: Value still answers, here with N=2 from the search before.
    rs->FindFirst("N=99");
    EXPECT_TRUE(rs->NoMatch());
    EXPECT_EQ(rs->Value("N").toInt(), 2);
    // The search goes on from the row that the failed one kept, after N=2, and so finds N=3.
    // FindPrevious then looks back from there and stops at N=2, whose F1 of 60 is below 90.
    rs->FindNext("Key=7");
    EXPECT_EQ(rs->Value("N").toInt(), 3);
    rs->FindPrevious("Key=7 And F1<90");
    EXPECT_EQ(rs->Value("N").toInt(), 2);
    rs->FindLast("View=True");
    EXPECT_EQ(rs->Value("N").toInt(), 3);
    // A criterion may name the table and may carry bound values, which spares the caller the
    // quoting of text.
    rs->FindFirst("Vectors.N = ?", {1});
    EXPECT_EQ(rs->Value("N").toInt(), 1);
}

TEST_F(DaoFixture, FindComparesCyrillicTextWithoutCase) {
    auto men = db_->OpenRecordset("Men");
    // SQLite's built-in NOCASE folds ASCII letters alone, so a match between `ПЕТРОВ` and `Петров`
    // depends on the dao layer comparing text by its own rule.
    men->FindFirst("Name='ПЕТРОВ'");
    ASSERT_FALSE(men->NoMatch());
    EXPECT_EQ(men->Value("Name").toString(), QString::fromUtf8("Петров"));
    men->FindFirst("Name=?", {QString::fromUtf8("ёЛКИН")});
    ASSERT_FALSE(men->NoMatch());
    EXPECT_EQ(men->Value("Code").toInt(), 4);
    men->FindFirst("Name Like 'с*'");
    EXPECT_EQ(men->Value("Name").toString(), QString::fromUtf8("Сидоров"));
    // The doubled quote stands for one apostrophe inside the text. The criterion is therefore
    // valid and simply finds nobody, which is NoMatch and not an error.
    men->FindFirst("Name = 'O''Brien'");
    EXPECT_TRUE(men->NoMatch());
}

TEST_F(DaoFixture, OrderByNameIsRussianAndIgnoresCase) {
    auto rs = db_->OpenRecordset("SELECT Name FROM Men ORDER BY Name");
    QStringList got;
    for (; !rs->Eof(); rs->MoveNext()) got << rs->Value("Name").toString();
    // Plain code point order would put `Ёлкин` first, since Ё comes before А in Unicode, and the
    // two lower-case names last. Here Ё sorts after `алексеев` and before `иванов`, and case has
    // no say.
    EXPECT_EQ(got.join(","), QString::fromUtf8("алексеев,Ёлкин,иванов,Петров,Сидоров"));
}

TEST_F(DaoFixture, ClonesShareRowsButNotPosition) {
    auto rs = db_->OpenRecordset("Select * From Vectors Order By N");
    rs->MoveLast();
    auto clone = rs->Clone();
    // A clone starts at the first row even when the original stands on the last.
    EXPECT_EQ(clone->Value("N").toInt(), 1);
    EXPECT_EQ(rs->Value("N").toInt(), 3);
    clone->Edit();
    clone->SetValue("F1", 45);
    clone->Update();
    // The original has to move to N=1 to see the edit, because it stood on N=3 while the clone
    // changed F1 from 30 to 45.
    rs->MoveFirst();
    EXPECT_EQ(rs->Value("F1").toInt(), 45) << "an edit through a clone shows in the original";
}

TEST_F(DaoFixture, AddNewGivesDefaultsAndAKeyThatIsFoundLater) {
    auto men = db_->OpenRecordset("SELECT * FROM Men");
    men->MoveLast();
    // Between AddNew and Update, Value and SetValue work on the row being added. After Update they
    // work on the current row again, so Code reads 6 before it and 5 after it.
    men->AddNew();
    const int key = men->Value("Code").toInt();
    EXPECT_EQ(key, 6) << "the AutoNumber is readable as soon as the row is started";
    men->SetValue("Name", QString::fromUtf8("Новиков"));
    men->Update();
    EXPECT_EQ(men->Value("Code").toInt(), 5) << "the current row stays where it was";
    EXPECT_EQ(men->RecordCount(), 6);
    men->FindFirst("Code=6");
    ASSERT_FALSE(men->NoMatch());
    EXPECT_EQ(men->Value("Name").toString(), QString::fromUtf8("Новиков"));

    auto v = db_->OpenRecordset("Select * From Vectors WHERE Key=7 Order By N");
    v->AddNew();
    v->SetValue("N", 4);
    v->SetValue("Key", 7);
    v->Update();
    // Update does not move to the added row; a search has to. The fields left unset then show what
    // the table gave them: View and F1 their defaults, Direction Null since it has none.
    v->FindFirst("N=4");
    ASSERT_FALSE(v->NoMatch());
    EXPECT_EQ(v->Value("View"), QVariant(true)) << "default applied by the table";
    EXPECT_EQ(v->Value("F1").toInt(), 0);
    EXPECT_TRUE(dao::IsNull(v->Value("Direction")));
}

TEST_F(DaoFixture, AutoNumbersOnlyGrow) {
    // Removes the highest Code in use. Numbering from the largest one left would hand out 5 again;
    // AUTOINCREMENT remembers the highest ever given, and the number that AddNew shows must agree
    // with it.
    db_->Execute("DELETE * FROM Men WHERE Code=5");
    auto men = db_->OpenRecordset("Men");
    men->AddNew();
    EXPECT_EQ(men->Value("Code").toInt(), 6);
}

TEST_F(DaoFixture, NullIsNeitherZeroNorEmpty) {
    // This row holds a real zero and a real empty text, the next one nothing in the same places
    // except the default of A1. The two must stay apart all the way through Value and `ISNULL`.
    db_->Execute("INSERT INTO Vectors (N, A1, Remark, Key) VALUES (10, 0, '', 7)");
    db_->Execute("INSERT INTO Vectors (N, Key) VALUES (11, NULL)");
    auto rs = db_->OpenRecordset("Select * From Vectors WHERE N>=10 Order By N");
    EXPECT_FALSE(dao::IsNull(rs->Value("A1")));
    EXPECT_EQ(rs->Value("A1").toDouble(), 0.0);
    EXPECT_FALSE(dao::IsNull(rs->Value("Remark")));
    EXPECT_TRUE(dao::IsNull(rs->Value("Direction")));
    rs->MoveNext();
    EXPECT_TRUE(dao::IsNull(rs->Value("Key")));
    EXPECT_TRUE(dao::IsNull(rs->Value("Remark")));
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Vectors WHERE ISNULL(Key)").toInt(), 1);
}

TEST_F(DaoFixture, TypedTextConvertsByFieldTypeOrIsRefused) {
    auto rs = db_->OpenRecordset("Select * From Vectors Order By N");
    rs->Edit();
    // Typed text takes a decimal comma. The field type then decides the value: a Long rounds 2.5
    // to the even 2 where rounding half up would give 3, and a Single keeps 0.1 only to float
    // precision, about 0.10000000149.
    rs->SetText("F1", "2,5");
    rs->SetText("A1", "0,1");
    rs->Update();
    EXPECT_EQ(rs->Value("F1").toInt(), 2) << "half to even";
    EXPECT_EQ(rs->Value("A1").toDouble(), static_cast<double>(0.1f)) << "Single precision";
    rs->Edit();
    // Bad text is refused when it is set, before Update could write anything. A Byte ends at 255,
    // so 300 does not fit. CancelUpdate then drops the edit.
    EXPECT_THROW(rs->SetText("F1", "abc"), dao::Error);
    EXPECT_THROW(rs->SetText("Direction", "300"), dao::Error) << "Byte overflow";
    rs->CancelUpdate();
    // SQLite would store text in this column without complaint, so the test asks for the type of
    // the stored value and not just for a number that reads well.
    EXPECT_EQ(db_->Scalar("SELECT typeof(F1) FROM Vectors WHERE N=1").toString(), "integer");
    EXPECT_EQ(rs->Type("F1"), FieldType::Long);
    EXPECT_EQ(rs->Type("A1"), FieldType::Single);
    EXPECT_EQ(rs->Type("View"), FieldType::Boolean);
    EXPECT_EQ(rs->Type("Direction"), FieldType::Byte);
    EXPECT_EQ(rs->Type("Remark"), FieldType::Text);
    EXPECT_EQ(rs->Type("D"), FieldType::Date);
    EXPECT_EQ(rs->Type("Pic"), FieldType::Binary);
    EXPECT_EQ(dao::TypeCode(rs->Type("A1")), 6);
}

TEST_F(DaoFixture, DatesAreStoredAsIsoText) {
    auto rs = db_->OpenRecordset("Select * From Vectors Order By N");
    rs->Edit();
    rs->SetValue("D", QDateTime(QDate(2026, 12, 17), QTime(0, 0)));
    rs->Update();
    rs->MoveNext();
    rs->Edit();
    // Typed dates put the day first, while `#12/17/2026#` below puts the month first. Midnight is
    // stored as the bare date and other times with the seconds added.
    rs->SetText("D", "17.12.2026 14:05");
    rs->Update();
    EXPECT_EQ(db_->Scalar("SELECT D FROM Vectors WHERE N=1").toString(), "2026-12-17");
    EXPECT_EQ(db_->Scalar("SELECT D FROM Vectors WHERE N=2").toString(), "2026-12-17 14:05:00");
    EXPECT_EQ(rs->Value("D").toDateTime().time(), QTime(14, 5));
    // The comparison runs on text. `2026-12-17` equals the literal, and `2026-12-17 14:05:00`
    // sorts after it as the longer text with the same start, so both rows count.
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Vectors WHERE D >= #12/17/2026#").toInt(), 2);
}

TEST_F(DaoFixture, DeleteRemovesTheRowAndMovingGoesOn) {
    auto rs = db_->OpenRecordset("Select * From Vectors Order By N");
    rs->MoveNext();
    rs->Delete();
    EXPECT_EQ(rs->RecordCount(), 2);
    // The position stays on the gap left by the deleted row. Reading there raises an error until a
    // move, and MoveNext goes to the row after the gap, N=3, without skipping it.
    EXPECT_THROW(rs->Value("N"), dao::Error);
    rs->MoveNext();
    EXPECT_EQ(rs->Value("N").toInt(), 3);
    rs->MovePrevious();
    EXPECT_EQ(rs->Value("N").toInt(), 1);
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Vectors").toInt(), 2);
}

TEST_F(DaoFixture, RequerySeesOtherWrites) {
    auto rs = db_->OpenRecordset("Select * From Vectors WHERE Key=7 Order By N");
    db_->Execute("UPDATE Vectors SET Key=8 WHERE N=1");
    // The recordset keeps the three rows it chose when it was opened, though N=1 no longer has Key
    // 7. Requery chooses again and stands on the first row of the new set, N=2.
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->Requery();
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Value("N").toInt(), 2);
}

TEST_F(DaoFixture, JoinsAreReadOnly) {
    db_->Execute("INSERT INTO Men (Name) VALUES ('x')");
    auto rs = db_->OpenRecordset(
        "SELECT Vectors.N, Men.Name FROM Vectors INNER JOIN Men ON Vectors.N = Men.Code ORDER BY N");
    // The added man gets Code 6 and finds no partner: N runs from 1 to 3 and meets Codes 1 to 3,
    // which gives three rows.
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_FALSE(rs->updatable());
    EXPECT_THROW(rs->Edit(), dao::Error);
    auto expr = db_->OpenRecordset("SELECT count(*) AS C, max(A1) AS M FROM Vectors");
    EXPECT_EQ(expr->Value("C").toInt(), 3);
    // SQLite gives no declared type for an expression such as `count(*)`, yet Type must still
    // answer for it.
    EXPECT_EQ(expr->Type("C"), FieldType::Long);
    EXPECT_DOUBLE_EQ(expr->Value("M").toDouble(), 31.5);
}

TEST_F(DaoFixture, TextComparesWithoutCaseAlsoBetweenLiterals) {
    // Two literals have no column whose collation could apply. The translation has to attach one
    // to the text itself, as the `COLLATE NOCASE` expected in JetTranslate shows.
    EXPECT_EQ(db_->Scalar("SELECT 'ёЛКА' = 'Ёлка'").toInt(), 1);
    EXPECT_EQ(db_->Scalar("SELECT 'елка' = 'ёлка'").toInt(), 0) << "е and ё stay two letters";
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Men WHERE 'ПЕТРОВ' = Name").toInt(), 1);
    db_->Execute("INSERT INTO Men (Name) VALUES ('O''Brien')");
    EXPECT_EQ(db_->Scalar("SELECT Name FROM Men WHERE Name='o''brien'").toString(), "O'Brien");
}

TEST_F(DaoFixture, JetDialectRuns) {
    db_->Execute("DELETE * FROM Vectors WHERE View=True And N=1");
    EXPECT_EQ(db_->RecordsAffected(), 1);
    // Text in double quotes must arrive as a value, although SQLite reads such quotes first as the
    // name of a column.
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Men WHERE Name = \"ИВАНОВ\"").toInt(), 1);
    // `[!А]` also excludes the small letter, so `алексеев` drops out and four of the five names
    // remain. `<>` ignores case too and leaves out `Сидоров`.
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Men WHERE Name Like '[!А]*'").toInt(), 4);
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Men WHERE Name <> 'сидоров'").toInt(), 4);
}

TEST_F(DaoFixture, TransactionIsAllOrNothing) {
    {
        // A transaction that goes out of scope without commit() is undone: its own connection sees
        // the empty table inside the block and all three rows again after it.
        Database::Transaction t(*db_);
        db_->Execute("DELETE FROM Vectors");
        EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Vectors").toInt(), 0);
    }
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Vectors").toInt(), 3);
    {
        Database::Transaction outer(*db_);
        db_->Execute("DELETE FROM Vectors WHERE N=1");
        {
            // The inner transaction ends without a commit and takes back just its own delete. The
            // outer one still commits, so N=1 is gone and N=2 stays: two rows. Undoing everything
            // would leave three, keeping both deletes one.
            Database::Transaction inner(*db_);
            db_->Execute("DELETE FROM Vectors WHERE N=2");
        }
        outer.commit();
    }
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Vectors").toInt(), 2);
}

TEST_F(DaoFixture, BadSqlRaisesWithTheText) {
    try {
        db_->Execute("SELEKT nonsense");
        FAIL() << "no error";
    } catch (const dao::Error& e) {
        EXPECT_TRUE(e.message().contains("SELEKT nonsense"));
    }
    auto rs = db_->OpenRecordset("Vectors");
    // A malformed criterion must raise an error; reported as NoMatch, it would look like a row
    // that is not there.
    EXPECT_THROW(rs->FindFirst("N = = 2"), dao::Error);
    EXPECT_THROW(db_->OpenRecordset("SELECT * FROM Missing"), dao::Error);
}

// A whole set read at once: the rows as the table is now, in order, the position kept.
TEST_F(DaoFixture, EachRowIsReadAsItIsNowWithoutMoving) {
    auto rs = db_->OpenRecordset("Select * From Vectors WHERE Key=7 Order By N");
    rs->MoveNext();
    db_->Execute("UPDATE Vectors SET A1=99 WHERE N=3");
    db_->Execute("DELETE FROM Vectors WHERE N=1");
    db_->Execute("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (4, 1.5, 0, 1, 7)");
    rs->Requery();
    rs->MoveNext();
    // Changes a row after Requery. ForEachRow has to fetch it from the table as it is now, giving
    // `2:7`, where values kept since the Requery would give `2:21`.
    db_->Execute("UPDATE Vectors SET A1=7 WHERE N=2");
    QStringList seen;
    // Rows reach the callback as plain vectors, so field names are turned into positions once,
    // before the walk.
    const int n = rs->FieldIndex("N"), a = rs->FieldIndex("A1");
    rs->ForEachRow([&](const std::vector<QVariant>& row) {
        seen << QString("%1:%2").arg(row[n].toInt()).arg(row[a].toDouble());
    });
    EXPECT_EQ(seen, QStringList({"2:7", "3:99", "4:1.5"}));
    // After Requery the set is N = 2, 3, 4 and one MoveNext led to N=3. The walk goes over the
    // whole set and must leave the position there.
    EXPECT_EQ(rs->Value("N").toInt(), 3);
}

// Statements of one text are kept and lent again: each run must start as if prepared
// anew, whatever the last one left behind.
TEST_F(DaoFixture, AStatementRunAgainStartsAfresh) {
    // Bound values do not carry over.
    EXPECT_EQ(db_->Scalar("SELECT ?", {5}).toInt(), 5);
    // SQLite reads a parameter without a value as Null, but it keeps old values when a statement
    // is merely reset. Without clearing them this would answer 5.
    EXPECT_TRUE(dao::IsNull(db_->Scalar("SELECT ?")));

    // The same text inside the loop of another.
    {
        dao::Statement outer(*db_, "SELECT N FROM Vectors ORDER BY N");
        int pairs = 0;
        while (outer.Step()) {
            // Both loops need a statement of their own although the text is the same. Sharing one
            // would let the inner loop use up the outer one's rows; apart, they give 3 × 3 = 9.
            dao::Statement inner(*db_, "SELECT N FROM Vectors ORDER BY N");
            while (inner.Step()) ++pairs;
        }
        EXPECT_EQ(pairs, 9);
    }

    // A failed write, then the same text with good values.
    const QString insert = "INSERT INTO Men (Code, Name) VALUES (?, ?)";
    // Code 1 is taken, so the insert breaks the primary key. A statement keeps its failure until
    // it is reset, and the next run of the same text must not meet it again.
    EXPECT_THROW(db_->Execute(insert, {1, "дубль"}), dao::Error);
    db_->Execute(insert, {100, "Новиков"});
    EXPECT_EQ(db_->Scalar("SELECT Name FROM Men WHERE Code=100").toString(), "Новиков");

    // A query read only in part does not hold the file: another connection writes.
    EXPECT_EQ(db_->Scalar("SELECT N FROM Vectors ORDER BY N").toInt(), 1);
    {
        // Scalar took one row of three. A statement left standing there would keep its read lock,
        // and in the ordinary journal mode this delete could not be committed.
        auto other = Database::Open(path_);
        other->Execute("DELETE FROM Vectors WHERE N=3");
    }
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Vectors").toInt(), 2);

    // A changed table is read as it is now.
    const QString all = "SELECT * FROM Men WHERE Code=?";
    int before = 0;
    {
        // The block ends before the table changes, so the statement is given back and the same
        // text can be lent again with the old columns still in it.
        dao::Statement st(*db_, all);
        st.Reset({100});
        ASSERT_TRUE(st.Step());
        before = st.ColumnCount();
    }
    db_->Execute("ALTER TABLE Men ADD COLUMN Post TEXT(50)");
    db_->Execute("UPDATE Men SET Post='мастер' WHERE Code=100");
    dao::Statement st(*db_, all);
    st.Reset({100});
    // SQLite prepares an outdated statement again when it is stepped, so the columns are counted
    // after Step. Numbering starts at 0, which makes the old count the index of the new column.
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnCount(), before + 1);
    EXPECT_EQ(st.Value(before).toString(), "мастер");
}

// Rows handed over as a block arrive exactly as the cells give them, every kind of value,
// the defaults where a cell is Null; a block may be written again after it was changed,
// and the table gives nothing without one.
TEST_F(DaoFixture, ABlockOfRowsArrivesCellForCell) {
    // The length is given because the bytes contain a zero, where a C string would end after four.
    const QByteArray photo("\x89PNG\0\r\n\x1a\xff", 9);
    const QByteArray name = QStringLiteral("Ёлкин «старший»").toUtf8();
    QByteArray date;
    // Two rows of six cells, one row after the other: column c of row r is `cells[r * 6 + c]`, so
    // `cells[8]` is c2 of the second row. Cells left untouched count as Null.
    std::vector<dao::Cell> cells(12);
    cells[0] = dao::CellOf(1, date);
    cells[1] = dao::CellOf(0.1f, date);
    cells[2].kind = dao::Cell::Text;
    // The cell takes a pointer and a length, so `name` and `photo` must live until the last Exec.
    cells[2].data = name.constData();
    cells[2].bytes = static_cast<int>(name.size());
    cells[3].kind = dao::Cell::Bytes;
    cells[3].data = photo.constData();
    cells[3].bytes = static_cast<int>(photo.size());
    cells[4] = dao::CellOf(QVariant(std::numeric_limits<qint64>::max()), date);
    cells[5] = dao::CellOf(QDateTime(QDate(2026, 3, 8), QTime(7, 30)), date);  // row 2
    cells[8].kind = dao::Cell::Text;  // an empty text or blob is not Null
    cells[8].data = "";
    cells[9].kind = dao::Cell::Bytes;
    cells[9].data = "";
    const dao::RowBlock block{cells.data(), 6, 2};
    dao::Statement insert(*db_,
                          "INSERT INTO Vectors (N, A1, Remark, Pic, Key, D) "
                          "SELECT c0, COALESCE(c1, 0), c2, c3, c4, c5 FROM kv_rows(?)");
    insert.BindRows(1, block);
    insert.Exec();
    // The block points into `cells`, so this changes its first row in place. It is then bound
    // again, and the second run writes N=3 where the first wrote 1.
    cells[0] = dao::CellOf(3, date);
    insert.BindRows(1, block);
    insert.Exec();

    QStringList got;
    dao::Statement read(
        *db_,
        "SELECT N, A1, typeof(A1), Remark, hex(Pic), typeof(Pic), Key, D FROM Vectors "
        "WHERE Key IS NULL OR Key > 7 ORDER BY rowid");
    // The filter leaves out the fixture's rows, which have Key 7. A Null is spelled out as `Null`,
    // since toString() alone would make it look like the empty text that the second row also
    // holds.
    while (read.Step()) {
        QStringList row;
        for (int i = 0; i < 8; ++i)
            row << (dao::IsNull(read.Value(i)) ? "Null" : read.Value(i).toString());
        got << row.join('|');
    }
    const QString first =
        QStringLiteral("|%1|real|Ёлкин «старший»|89504E47000D0A1AFF|blob|9223372036854775807|")
            .arg(static_cast<double>(0.1f), 0, 'g', 17);
    const QString second = "Null|0|integer|||blob|Null|Null";
    EXPECT_EQ(got, QStringList({"1" + first + "2026-03-08 07:30:00", second,
                                "3" + first + "2026-03-08 07:30:00", second}));

    dao::Statement none(*db_, "SELECT count(*) FROM kv_rows(?)");
    EXPECT_TRUE(none.Step());
    EXPECT_EQ(none.Value(0).toInt(), 0);
}

TEST_F(DaoFixture, CompactionCopiesEveryRow) {
    const QString to = dir_.filePath("Temp.mdb");
    db_->Close();
    Database::CompactDatabase(path_, to);
    auto copy = Database::Open(to);
    EXPECT_EQ(copy->Scalar("SELECT count(*) FROM Men").toInt(), 5);
    // The first call has already made `to`, so the second finds a file there.
    EXPECT_THROW(Database::CompactDatabase(path_, to), dao::Error) << "never overwrites";
}

// Edits commit through the log beside the file; another reader sees each commit at once,
// an open recordset keeps following the table, and once closed the file alone holds
// every commit again, in its own journal mode, with nothing left beside it.
TEST_F(DaoFixture, CommitsThroughTheLogAndLeavesTheFileWholeWhenClosed) {
    auto rs = db_->OpenRecordset("Vectors");
    db_->UseWriteAheadLog();
    EXPECT_EQ(db_->Scalar("PRAGMA journal_mode").toString(), "wal");
    {
        Database::Transaction t(*db_);
        db_->Execute("UPDATE Vectors SET A1=99.5 WHERE N=2");
        db_->Execute("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (4, 1, 2, 1, 7)");
        t.commit();
    }
    // The commit is still in the log at this point, so the reader opened next has to find the
    // fourth row through it and not in the main file.
    EXPECT_TRUE(QFile::exists(path_ + "-wal"));
    {
        auto reader = Database::Open(path_, Database::Mode::ReadOnly);
        EXPECT_EQ(reader->Scalar("SELECT count(*) FROM Vectors").toInt(), 4);
    }
    // This recordset was opened by table name and counts the added row without a Requery.
    EXPECT_EQ(rs->RecordCount(), 4);

    rs->Close();
    // SQLite removes the `-wal` and `-shm` files when the last connection closes, which is why the
    // reader lives in a block of its own. The log mode itself is recorded in the file and outlasts
    // a close, so it has to be switched back for `delete` to be read below.
    db_->Close();
    EXPECT_FALSE(QFile::exists(path_ + "-wal"));
    EXPECT_FALSE(QFile::exists(path_ + "-shm"));
    auto alone = Database::Open(path_, Database::Mode::Immutable);
    EXPECT_EQ(alone->Scalar("PRAGMA journal_mode").toString(), "delete");
    EXPECT_EQ(alone->Scalar("SELECT A1 FROM Vectors WHERE N=2").toDouble(), 99.5);
    EXPECT_EQ(alone->Scalar("SELECT count(*) FROM Vectors").toInt(), 4);
}

// A scratch transaction's commit does not wait for the disk (level 1) only through the
// log and only as the outermost one; whichever way it ends, the next commit waits again
// (level 2), and what it wrote is committed like any other.
TEST_F(DaoFixture, ScratchTransactionsLowerTheSyncForThemselvesAlone) {
    const auto level = [this] { return db_->Scalar("PRAGMA synchronous").toInt(); };
    // Adds 1 to A1 and returns the level seen inside the transaction. With `commit` false the
    // destructor undoes the change, which tests the other way of ending.
    const auto scratch = [&](bool commit) {
        Database::Transaction t(*db_, Database::Durability::Scratch);
        db_->Execute("UPDATE Vectors SET A1=A1+1 WHERE N=2");
        const int inside = level();
        if (commit) t.commit();
        return inside;
    };
    // Fixes the starting level at 2, so that each later answer of 2 means it was left alone or put
    // back.
    db_->Execute("PRAGMA synchronous=FULL");
    EXPECT_EQ(scratch(true), 2) << "the file's own journal: an ordinary commit";

    db_->UseWriteAheadLog();
    const double before = db_->Scalar("SELECT A1 FROM Vectors WHERE N=2").toDouble();
    EXPECT_EQ(scratch(true), 1);
    EXPECT_EQ(level(), 2);
    EXPECT_EQ(scratch(false), 1);
    EXPECT_EQ(level(), 2);
    {
        Database::Transaction outer(*db_);
        // SQLite does not change this setting inside a transaction, so a nested scratch one runs
        // at the level of the outer.
        EXPECT_EQ(scratch(true), 2) << "inside an ordinary transaction";
        outer.commit();
    }
    EXPECT_EQ(level(), 2);
    auto reader = Database::Open(path_, Database::Mode::ReadOnly);
    // Two of the three runs since `before` was read were committed, the one straight through the
    // log and the nested one. The undone run adds nothing, hence + 2.
    EXPECT_EQ(reader->Scalar("SELECT A1 FROM Vectors WHERE N=2").toDouble(), before + 2);
}

// The compacted copies in the temporary folder: one a killed program left (unlocked) is
// cleared away with its journal, one that another program is writing (locked) is left
// to it with its journal, and a journal whose copy went before is cleared away.
TEST_F(DaoFixture, CompactionInPlaceClearsDeadCopiesAndLeavesLiveOnes) {
    QTemporaryDir temp;
    const QByteArray savedTemp = qgetenv("TMPDIR");
    // Qt takes the temporary folder from this variable on Unix. A private one keeps real leftovers
    // on the machine out of the test and lets it list the whole folder at the end.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto make = [&](const QString& name) {
        QFile f(temp.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a copy");
        return f.fileName();
    };
    const QString dead = make("korvanta-compact-dead00");
    const QString deadJournal = make("korvanta-compact-dead00-journal");
    const QString orphan = make("korvanta-compact-gone00-journal");
    const QString live = make("korvanta-compact-live00");
    // What the engine keeps beside a copy it writes: never taken for a copy.
    const QString journal = make("korvanta-compact-live00-journal");
    // A name a program held for a moment before it was killed, and one held just now.
    const QString killed = make("korvanta-new-dead00");
    {
        QFile f(killed);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // These short-lived names are judged by age, not by a lock: `killed`, made 120 seconds
        // old, must go, while `moment`, just created, must stay.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-120),
                                  QFileDevice::FileModificationTime));
    }
    const QString moment = make("korvanta-new-live00");
    // An flock lock belongs to the open file and not to the process. Holding it through a separate
    // open() therefore stops CompactInPlace here just as a lock held by another program would.
    const int held = ::open(QFile::encodeName(live).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    db_->CompactInPlace();
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Men").toInt(), 5);
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_FALSE(QFile::exists(deadJournal));
    EXPECT_FALSE(QFile::exists(orphan));
    EXPECT_FALSE(QFile::exists(killed));
    EXPECT_TRUE(QFile::exists(moment));
    // Taken away by hand so that the listing below can name exactly the live copy and its journal.
    QFile::remove(moment);
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(journal));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files),
              (QStringList{"korvanta-compact-live00", "korvanta-compact-live00-journal"}))
        << "the program's own copy goes when it is done";
    ::close(held);
    // The environment is shared by the whole test process, so later tests would otherwise be sent
    // to a folder that no longer exists.
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    else qputenv("TMPDIR", savedTemp);
}

// The compacted file is whole once the compaction returns: another connection reads
// and writes it before the log is folded in, and after the fold and the last close the
// file holds both, is smaller, and keeps its own journal again.
TEST_F(DaoFixture, CompactedFileServesOthersBeforeItsLogIsFoldedIn) {
    {
        Database::Transaction t(*db_);
        for (int n = 100; n < 3100; ++n)
            db_->Execute("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (?, 1.5, 10, 1, 1)", {n});
        t.commit();
    }
    // Of the 3000 added rows the 1000 whose N divides by 3 remain, so with the fixture's three
    // `rows` is 1003. SQLite keeps the freed pages in the file, so the size taken next is still
    // the large one.
    db_->Execute("DELETE FROM Vectors WHERE N >= 100 AND N % 3 <> 0");
    const int rows = db_->Scalar("SELECT count(*) FROM Vectors").toInt();
    const qint64 size = QFileInfo(path_).size();

    db_->CompactInPlace();
    // Opened between CompactInPlace and FoldLog, while the compacted content may still rest on the
    // log. The row this connection writes must survive the fold and the closing of `db_`.
    auto program = Database::Open(path_);
    program->UseWriteAheadLog();
    EXPECT_EQ(program->Scalar("SELECT count(*) FROM Vectors").toInt(), rows);
    program->Execute("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (9999, 2.5, 20, 1, 1)");
    db_->FoldLog();
    db_->Close();
    EXPECT_EQ(program->Scalar("SELECT count(*) FROM Vectors").toInt(), rows + 1);
    program->Close();

    // Opened with the SQLite wrapper directly, past the dao layer, so the answers describe the
    // file as any other program would find it.
    SQLite::Database file(path_.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(file.execAndGet("SELECT count(*) FROM Vectors").getInt(), rows + 1);
    EXPECT_EQ(file.execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_EQ(file.execAndGet("PRAGMA journal_mode").getString(), "delete");
    EXPECT_LT(QFileInfo(path_).size(), size) << "compacted";
    EXPECT_FALSE(QFileInfo::exists(path_ + "-wal"));
}

TEST_F(DaoFixture, ClosedDatabaseRaisesInsteadOfCrashing) {
    auto rs = db_->OpenRecordset("Vectors");
    db_->Close();
    // The recordset outlives its connection. Using it afterwards must end in an error that the
    // caller can catch.
    EXPECT_THROW(rs->Requery(), dao::Error);
    EXPECT_THROW(db_->Execute("DELETE FROM Vectors"), dao::Error);
}

TEST(DaoOpen, MissingCorruptAndReadOnlyFilesGiveErrors) {
    QTemporaryDir dir;
    EXPECT_THROW(Database::Open(dir.filePath("none.mdb")), dao::Error);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.mdb"))) << "nothing is created";

    const QString junk = dir.filePath("junk.mdb");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    // SQLite does not look at the content of a file until it first reads from it, so Open has to
    // read something for the junk to be noticed here and not at some later query.
    EXPECT_THROW(Database::Open(junk), dao::Error);
    EXPECT_THROW(Database::Open(junk, Database::Mode::ReadOnly), dao::Error);
}

TEST(JetTranslate, RewritesOnlyOutsideLiterals) {
    EXPECT_EQ(dao::jet::Translate("DELETE * FROM Prirar"), "DELETE FROM Prirar");
    // The date literal is month first: `#1/2/2026#` is the 2nd of January. The same characters
    // inside quotes stay as they are, as does `True` in brackets below, where it is a name.
    EXPECT_EQ(dao::jet::Translate("SELECT * FROM T WHERE D=#1/2/2026# AND V=True AND R='True #1/2/2026#'"),
              "SELECT * FROM T WHERE D='2026-01-02' AND V=1 AND R='True #1/2/2026#' COLLATE NOCASE");
    EXPECT_EQ(dao::jet::Translate("SELECT [True] FROM T WHERE ISNULL(Key)"),
              "SELECT [True] FROM T WHERE jet_isnull(Key)");
}

}  // namespace

namespace {

struct StoredDateCase {
    const char* stored;
    QDateTime read;  // invalid: not a date, read back as the stored text
};

class StoredDates : public ::testing::TestWithParam<StoredDateCase> {};

TEST_P(StoredDates, ReadAsLocalDateAndTime) {
    const StoredDateCase& c = GetParam();
    const QVariant v = dao::FromStorage(FieldType::Date, QString::fromLatin1(c.stored));
    if (!c.read.isValid()) {
        // Text that is no date comes back unchanged, so nothing stored is lost by reading it. Both
        // sides decode the bytes as Latin-1, which lets even the Cyrillic row compare equal.
        EXPECT_EQ(v, QVariant(QString::fromLatin1(c.stored)));
        return;
    }
    ASSERT_EQ(v.typeId(), QMetaType::QDateTime) << c.stored;
    EXPECT_EQ(v.toDateTime(), c.read) << c.stored;
    EXPECT_EQ(v.toDateTime().timeSpec(), Qt::LocalTime);
}

// Seconds may be missing and a fraction counts as a decimal, so `.25` is 250 ms. Impossible days
// and hours, such as the 30th of February or 25:00, are not rolled over into the next month or day
// but stay text, and so does a date with anything left over after it.
INSTANTIATE_TEST_SUITE_P(
    Forms, StoredDates,
    ::testing::Values(StoredDateCase{"2026-12-17", QDateTime(QDate(2026, 12, 17), QTime(0, 0))},
                      StoredDateCase{"2026-12-17 14:05:07", QDateTime(QDate(2026, 12, 17), QTime(14, 5, 7))},
                      StoredDateCase{"2026-12-17T14:05:07", QDateTime(QDate(2026, 12, 17), QTime(14, 5, 7))},
                      StoredDateCase{"2026-12-17 14:05", QDateTime(QDate(2026, 12, 17), QTime(14, 5))},
                      StoredDateCase{"2026-12-17 14:05:07.25", QDateTime(QDate(2026, 12, 17), QTime(14, 5, 7, 250))},
                      StoredDateCase{"2024-02-29", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
                      StoredDateCase{"17.12.2026", QDateTime(QDate(2026, 12, 17), QTime(0, 0))},
                      StoredDateCase{"2026-02-30", QDateTime()}, StoredDateCase{"2026-12-17 25:00", QDateTime()},
                      StoredDateCase{"2026-12-17x", QDateTime()}, StoredDateCase{"вчера", QDateTime()}));

}  // namespace
