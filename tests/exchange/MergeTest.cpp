/*
 * Runs the merge on real database files and checks what arrives in the program's database, what
 * stays behind and what is refused. A test fills the target first, makes a source with
 * makeSource() and changes it through addJobRow(), fillJob() or run(), then calls merge(), which
 * opens and closes the target itself. Only after that does openTarget() set gDB, which keysOf(),
 * count() and namesOf() read. Byte images of a file are taken before and after the merge to show
 * that it was left alone. The parameterized suites repeat one such path over names, dates, table
 * layouts, row orders, key kinds and bad files.
 */
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <functional>

#include "MergeFixture.h"

namespace {

using exchange::MergeResult;

// The two jobs share station, unit type and the default date but differ in unit, specialist and
// description, so neither is a duplicate of the other. The same constant written to both databases
// gives a duplicate.
const JobHeaderRow kPusk = {"Рязанская ГРЭС", "ТГ-3", "К-300-240", "Иванов", "Пуск после ремонта"};
const JobHeaderRow kBalance = {"Рязанская ГРЭС", "ТГ-4", "К-300-240", "Петров", "Балансировка"};

// Adds a lookup of a job's names, since codes cannot be compared between two databases that number
// their books independently.
class MergeTest : public MergeFixture {
protected:
    // Names of a job's four references, in the program's database or in `db`.
    static QStringList namesOf(int key, dao::Database* db = nullptr) {
        // Without `db` the query goes to gDB, so openTarget() must have run before. An unresolved
        // code makes the join empty, and the caller gets an empty list instead of four names.
        auto rs = (db ? *db : *gDB)
                      .OpenRecordset(
                          "SELECT Men.Name AS M, Stancia.Name AS S, Agregat.Name AS A, Type.Name AS T "
                          "FROM Config, Men, Stancia, Agregat, Type WHERE Config.Key=? AND "
                          "Men.Code=Config.Men AND Stancia.Code=Config.Stancia AND "
                          "Agregat.Code=Config.Agregat AND Type.Code=Config.Type",
                          {key});
        if (rs->RecordCount() == 0) return {};
        return {rs->Value("M").toString(), rs->Value("S").toString(), rs->Value("A").toString(),
                rs->Value("T").toString()};
    }
};

// Follows one complete job from header to data rows. Values are compared with the source row by
// row, not with constants, so a field that the merge drops shows up without being listed here.
TEST_F(MergeTest, AJobArrivesWithItsHeaderDisplayPictureAndData) {
    const QString src = makeSource();
    // Codes of the source's books differ from the program's.
    run(src, "INSERT INTO Stancia (Name) VALUES ('Шатурская ГРЭС')");
    const int key = addJobRow(kPusk, src);
    fillJob(key, 3, src);
    // The bytes include a zero, so a picture handled as zero-terminated text would arrive
    // shortened.
    const QByteArray picture = QByteArray::fromHex("89504e470d0a1a0a0001") + "picture";
    // The date has a time of day, which must survive the copy even though the search for
    // duplicates looks at the day. The picture is bound as a parameter, so this statement goes
    // through dao and not straight to the engine.
    run(src,
        "UPDATE Config SET Date='2026-11-05 14:30:00', Name2='ПП-2', Color2=123, Style2=3, "
        "Visible4=0, Width5=2, ScaleName1='Норма', ScaleValue1=30.5, ScaleView1=1, Picture=? "
        "WHERE Key=?",
        {picture, key});
    // Taken after the last write to the source and before the merge, so that a difference later
    // can come from the merge alone.
    const QByteArray sourceBytes = bytesOf(src);

    const MergeResult r = merge(src);
    EXPECT_EQ(r.viewed, 1);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(bytesOf(src), sourceBytes) << "the source is only read";

    openTarget();
    const std::vector<int> keys = keysOf(kPusk.remark);
    ASSERT_EQ(keys.size(), 1u);
    const int added = keys[0];
    // The source is opened again for comparison, read-only, after its bytes have been checked.
    auto source = dao::Database::Open(src, dao::Database::Mode::ReadOnly);
    EXPECT_EQ(namesOf(added), namesOf(key, source.get()));
    EXPECT_EQ(gDB->Scalar("SELECT Picture FROM Config WHERE Key=?", {added}).toByteArray(), picture);
    // Every header and display field but the codes is the source's.
    const auto withoutCodes = [](QStringList rows) {
        // rowsOf() gives a row as "Field=value" cells joined by semicolons. The row is split, the
        // four code cells are dropped and the rest is joined in its old order:
        // "Men=3;Remark=Пуск;Type=2" becomes "Remark=Пуск". The codes are left out because they
        // differ rightly; namesOf() has compared what they stand for.
        for (QString& r : rows) {
            QStringList cells = r.split(';');
            cells.erase(std::remove_if(cells.begin(), cells.end(),
                                       [](const QString& c) {
                                           return c.startsWith("Men=") || c.startsWith("Stancia=") ||
                                                  c.startsWith("Agregat=") || c.startsWith("Type=");
                                       }),
                        cells.end());
            r = cells.join(';');
        }
        return rows;
    };
    EXPECT_EQ(withoutCodes(rowsOf("Config", added)), withoutCodes(rowsOf("Config", key, source.get())));
    // Chuv is missing from this list because the rows fillJob() writes there are not hand-entered
    // and must not arrive. The size check keeps two empty lists from passing as equal.
    for (const char* t : {"Vectors", "Gruz", "Mode", "Speed", "LowFreq", "HighFreq"}) {
        EXPECT_EQ(rowsOf(t, added), rowsOf(t, key, source.get())) << t;
        EXPECT_EQ(rowsOf(t, added).size(), 2) << t;
    }
    EXPECT_TRUE(rowsOf("Chuv", added).isEmpty()) << "computed coefficients stay behind";
}

// The target holds one job and its image is taken after that write, so even a merge that only
// touched the file without adding a row would be noticed.
TEST_F(MergeTest, AnEmptySourceChangesNothing) {
    addJobRow(kPusk);
    const QString src = makeSource();
    const QByteArray before = bytesOf(dir_.dbPath());
    const MergeResult r = merge(src);
    EXPECT_EQ(r.viewed, 0);
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(bytesOf(dir_.dbPath()), before);
}

// A job counts as viewed even when it is skipped. Of the three here, the first is found in the
// target, the second is added, and the third finds the second: viewed 3, added 1.
TEST_F(MergeTest, JobsAlreadyPresentAndRepeatedJobsAreAddedOnce) {
    addJobRow(kPusk);
    const QString src = makeSource();
    addJobRow(kPusk, src);
    addJobRow(kBalance, src);
    addJobRow(kBalance, src);  // the same job twice in one file

    const MergeResult r = merge(src);
    EXPECT_EQ(r.viewed, 3);
    EXPECT_EQ(r.added, 1);
    openTarget();
    EXPECT_EQ(keysOf(kPusk.remark).size(), 1u);
    EXPECT_EQ(keysOf(kBalance.remark).size(), 1u);

    // The reading connection is closed before the bytes are taken, so that the image is of a file
    // at rest and the second merge has it to itself.
    gDB->Close();
    const QByteArray before = bytesOf(dir_.dbPath());
    const MergeResult again = merge(src);
    EXPECT_EQ(again.viewed, 3);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(bytesOf(dir_.dbPath()), before) << "nothing was written";
    // When nothing is added, the second line of the message changes its wording and does not
    // report a count of zero.
    EXPECT_EQ(exchange::MergeMessage(again), "Просмотрено 3 работ.\r\nНе добавлено ни одной работы.");
}

// Codes must be translated by name. A source code copied as it stands would point at another row
// of the program's book, or at none.
TEST_F(MergeTest, ReferenceNamesMapToTheProgramsCodesAndNewNamesAreAddedOnce) {
    // The program knows the station under the third code, the source under the second.
    addJobRow({"Каширская ГРЭС", "ТГ-1", "К-200", "Сидоров", "Старая работа"});
    addJobRow({"Шатурская ГРЭС", "ТГ-2", "К-210", "Смирнов", "Другая старая работа"});
    addJobRow(kPusk);
    const QString src = makeSource();
    // These two names belong to no job in the source, so they show whether books are copied whole
    // or just as far as the jobs need them.
    run(src, "INSERT INTO Stancia (Name) VALUES ('Неиспользуемая ГРЭС')");
    run(src, "INSERT INTO Men (Name) VALUES ('Никто')");
    // The three jobs share all four names and differ in description. The first brings in the unit,
    // type and specialist; the other two must find those rows again, and the station is known
    // beforehand.
    for (int i = 1; i <= 3; ++i)
        addJobRow({"Рязанская ГРЭС", "ТГ-9", "Т-100", "Кузнецов", QStringLiteral("Работа %1").arg(i)}, src);

    const MergeResult r = merge(src);
    EXPECT_EQ(r.added, 3);
    openTarget();
    // count() serves here to read a single whole number, the code the program gave the station
    // before the merge.
    const int stationCode = count("SELECT Code FROM Stancia WHERE Name='Рязанская ГРЭС'");
    for (int i = 1; i <= 3; ++i) {
        const std::vector<int> keys = keysOf(QStringLiteral("Работа %1").arg(i));
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(count("SELECT Stancia FROM Config WHERE Key=?", {keys[0]}), stationCode);
        EXPECT_EQ(namesOf(keys[0]), QStringList({"Кузнецов", "Рязанская ГРЭС", "ТГ-9", "Т-100"}));
    }
    // The station must not be doubled though it was already known, and the other three must not be
    // added once per job, which would give 3 instead of 1.
    for (const auto& [book, name] : std::vector<std::pair<QString, QString>>{
             {"Stancia", "Рязанская ГРЭС"}, {"Agregat", "ТГ-9"}, {"Type", "Т-100"}, {"Men", "Кузнецов"}})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE Name=?").arg(book), {name}), 1)
            << name.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM Stancia WHERE Name='Неиспользуемая ГРЭС'"), 0)
        << "unused reference rows stay behind";
    EXPECT_EQ(count("SELECT count(*) FROM Men WHERE Name='Никто'"), 0);
}

// One name as the program's database and the source spell it.
struct NameCase {
    const char* ours;
    const char* theirs;
};

// Inherits from MergeTest for namesOf() and takes the pair of spellings as its parameter.
class MergeNameTest : public MergeTest, public ::testing::WithParamInterface<NameCase> {};

// One spelling fills all five header fields, so a single pair tests the four books and the
// description at once. The first source job is a duplicate. The second differs by its description,
// must be added, and must reuse the four existing names.
TEST_P(MergeNameTest, NamesAndDescriptionsMatchWithoutRegardToCase) {
    const QString ours = QString::fromUtf8(GetParam().ours), theirs = QString::fromUtf8(GetParam().theirs);
    const int mine = addJobRow({ours, ours, ours, ours, ours});
    const QString src = makeSource();
    addJobRow({theirs, theirs, theirs, theirs, theirs}, src);
    addJobRow({theirs, theirs, theirs, theirs, "Другая работа"}, src);

    const MergeResult r = merge(src);
    EXPECT_EQ(r.viewed, 2);
    EXPECT_EQ(r.added, 1) << "the job with the same description is a duplicate";
    openTarget();
    // A count of 1 over the whole book shows that the other spelling was not added beside ours.
    for (const char* book : {"Men", "Stancia", "Agregat", "Type"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(book))), 1) << book;
    const std::vector<int> other = keysOf("Другая работа");
    ASSERT_EQ(other.size(), 1u);
    // The comparison is exact, so the added job must show the names in the program's own spelling,
    // not the source's.
    EXPECT_EQ(namesOf(other[0]), namesOf(mine));
}

// Several jobs of one unit on one day differ by their description alone: a source job is a
// duplicate of whichever of them has its description, the jobs added earlier in the same
// merge among them.
TEST_F(MergeTest, AJobIsADuplicateOfAnyOfOurJobsOfTheSameUnitAndDay) {
    // Copies the header and changes the description alone; unit and date stay equal, so the
    // description decides.
    const auto withRemark = [](const char* remark) {
        JobHeaderRow j = kPusk;
        j.remark = QString::fromUtf8(remark);
        return j;
    };
    addJobRow(withRemark("Пуск"));
    addJobRow(withRemark("Набор нагрузки"));
    addJobRow(withRemark("Останов"));
    const QString src = makeSource();
    // In order: the first finds the second of our jobs, "Холостой ход" is new, "останов" finds our
    // third, "холостой ХОД" finds the job added two steps earlier, and "Сброс нагрузки" is new.
    // That adds 2 to the 3 present, hence 5 below.
    addJobRow(withRemark("НАБОР НАГРУЗКИ"), src);
    addJobRow(withRemark("Холостой ход"), src);
    addJobRow(withRemark("останов"), src);
    addJobRow(withRemark("холостой ХОД"), src);
    addJobRow(withRemark("Сброс нагрузки"), src);

    const MergeResult r = merge(src);
    EXPECT_EQ(r.viewed, 5);
    EXPECT_EQ(r.added, 2);
    openTarget();
    EXPECT_EQ(count("SELECT count(*) FROM Config"), 5);
    EXPECT_EQ(keysOf("Холостой ход").size(), 1u);
    EXPECT_EQ(keysOf("Сброс нагрузки").size(), 1u);
}

// Apostrophes would end a quoted SQL text too early if a name were pasted in unescaped. The
// Cyrillic pairs, Ё among them, need folding beyond SQLite's built-in one, which covers ASCII
// letters. The first pair is spelled alike, so it tests the apostrophe by itself.
INSTANTIATE_TEST_SUITE_P(Names, MergeNameTest,
                         ::testing::Values(NameCase{"Д'Артаньян", "Д'Артаньян"},
                                           NameCase{"Д'Артаньян", "д'АРТАНЬЯН"},
                                           NameCase{"ТЭЦ-22 «Южная»", "тэц-22 «ЮЖНАЯ»"},
                                           NameCase{"Ёлкин Ё.Ё.", "ёлкин ё.ё."},
                                           NameCase{"O'Brien's", "o'BRIEN'S"}));

// A type's geometry is written when its row is created and not updated afterwards. Otherwise a
// merge would change the data that the program's existing jobs of that type rely on.
TEST_F(MergeTest, ANewUnitTypeBringsItsGeometryAndAKnownOneKeepsItsOwn) {
    addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300-240", "Иванов", "Наша"});
    // These values differ from the source's L1=1 and SpicaN=6, so an overwritten row could not go
    // unnoticed.
    prepare("UPDATE Type SET L1=5, SpicaN=2 WHERE Name='К-300-240'");
    const QString src = makeSource();
    // The type is spelled with a small letter here, so it must be recognized without regard to
    // case before its geometry can be left alone.
    addJobRow({"Рязанская ГРЭС", "ТГ-3", "к-300-240", "Иванов", "Их на нашем типе"}, src);
    addJobRow({"Рязанская ГРЭС", "ТГ-5", "Т-250", "Иванов", "Их на новом типе"}, src);
    // Without a WHERE clause both types in the source get this geometry, the one that matches ours
    // as well.
    run(src,
        "UPDATE Type SET L1=1, L2=2, L3=3, L4=4, L5=5, L6=6, L7=7, Direction=1, PZ=3, SpicaN=6, "
        "SpicaF=30, SpicaD=1, Picture=X'0102'");

    EXPECT_EQ(merge(src).added, 2);
    openTarget();
    EXPECT_EQ(count("SELECT count(*) FROM Type"), 2);
    EXPECT_EQ(count("SELECT L1 FROM Type WHERE Name='К-300-240'"), 5);
    EXPECT_EQ(count("SELECT SpicaN FROM Type WHERE Name='К-300-240'"), 2);
    auto t = gDB->OpenRecordset("SELECT * FROM Type WHERE Name='Т-250'");
    ASSERT_EQ(t->RecordCount(), 1);
    QStringList values;
    // The fields are read in the order of the UPDATE above, so the joined text reads L1 to L7 as 1
    // to 7, then Direction 1, PZ 3, SpicaN 6, SpicaF 30 and SpicaD 1.
    for (const char* f : {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "Direction", "PZ", "SpicaN", "SpicaF", "SpicaD"})
        values << t->Value(f).toString();
    EXPECT_EQ(values.join(' '), "1 2 3 4 5 6 7 1 3 6 30 1");
    EXPECT_TRUE(dao::IsNull(t->Value("Picture"))) << "the unit picture stays behind";
}

// The date of the same job in the program's database and in the source, and whether the source's
// job must then be skipped.
struct DateCase {
    const char* ours;
    const char* theirs;
    bool duplicate;
};

class MergeDateTest : public MergeTest, public ::testing::WithParamInterface<DateCase> {};

// Both headers are equal except for the date, so the date alone settles whether the job is added.
TEST_P(MergeDateTest, OnlyAJobAtMidnightOfTheSameDayIsADuplicate) {
    JobHeaderRow j = kPusk;
    j.date = GetParam().ours;
    addJobRow(j);
    const QString src = makeSource();
    j.date = GetParam().theirs;
    addJobRow(j, src);
    EXPECT_EQ(merge(src).added, GetParam().duplicate ? 0 : 1);
}

// The comparison is not symmetric. The source's date is reduced to its day and compared with our
// stored value: theirs at 10:15 on 2026-12-01 finds ours at midnight, while ours at 10:15 is not
// equal to the bare day, and the job is added. The last pair differs in the day itself.
INSTANTIATE_TEST_SUITE_P(Dates, MergeDateTest,
                         ::testing::Values(DateCase{"2026-12-01", "2026-12-01", true},
                                           DateCase{"2026-12-01 10:15:00", "2026-12-01", false},
                                           DateCase{"2026-12-01", "2026-12-01 10:15:00", true},
                                           DateCase{"2026-12-02", "2026-12-01", false}));

// --- Data tables -----------------------------------------------------------------------

QString paramColumns() {
    // Gives "Param1 SINGLE,Param2 SINGLE" and so on up to Param26, ready to stand inside a CREATE
    // TABLE.
    QStringList c;
    for (int i = 1; i <= 26; ++i) c << QStringLiteral("Param%1 SINGLE").arg(i);
    return c.join(',');
}
// The eleven columns of the older regime layout. They must keep the same order as the names below,
// because the INSERT statements give their values by position.
const QString kOldModeColumns =
    "Na SINGLE, Irg SINGLE, Qop SINGLE, Tm SINGLE, Tcv SINGLE, Tcn SINGLE, Tvl SINGLE, Tvp SINGLE, "
    "Np SINGLE, Top SINGLE, Pop SINGLE";
const QString kOldModeNames = "Na,Irg,Qop,Tm,Tcv,Tcn,Tvl,Tvp,Np,Top,Pop";

// One older or mixed table layout. The statements carry %KEY where the job's key belongs, since
// the key is known only once the test has added the job.
struct LayoutCase {
    const char* name;
    // Re-creates the tables of the source in its layout and puts one row of the job in.
    std::vector<QString> statements;
    // The table whose single arrived row is compared.
    const char* table;
    // Expected fields of the arrived row ("Field=value"; unlisted Param/P fields are Null).
    QStringList expected;
};

class MergeLayoutTest : public MergeTest, public ::testing::WithParamInterface<LayoutCase> {};

// The header is of the current layout in every case; just the one table is replaced, so a
// difference comes from the mapping of its columns.
TEST_P(MergeLayoutTest, OlderColumnsArriveInTheCurrentOnes) {
    const QString src = makeSource();
    const int key = addJobRow(kPusk, src);
    // The loop takes each statement by value because replace() changes it in place and the
    // parameter is constant. Without parameters, run() hands the statement straight to the engine.
    for (QString sql : GetParam().statements) run(src, sql.replace("%KEY", QString::number(key)));

    EXPECT_EQ(merge(src).added, 1);
    openTarget();
    const std::vector<int> keys = keysOf(kPusk.remark);
    ASSERT_EQ(keys.size(), 1u);
    const QStringList rows = rowsOf(GetParam().table, keys[0]);
    ASSERT_EQ(rows.size(), 1);
    QStringList got;
    // Empty cells are dropped before the comparison, so a case lists just the filled fields. A
    // value that lands in a wrong column still fails: it appears as an unexpected cell.
    for (const QString& cell : rows[0].split(';'))
        if (!cell.endsWith("=<Null>")) got << cell;
    EXPECT_EQ(got, GetParam().expected);
}

// The old regime row holds 1 to 11 in the order of kOldModeNames, so each number tells its origin:
// Qop=3 arrives in Param1, Pop=11 in Param2. Where both layouts exist, the current one wins as a
// whole: Param9 stays empty although Na is 1, and P2 stays empty although A2 is 2. A Speed table
// without Direction gives 1. The LowFreq values fall from 8 to 1, so that swapped columns would
// show.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MergeLayoutTest,
    ::testing::Values(
        LayoutCase{"OldRegimeColumns",
                   {"DROP TABLE Mode",
                    "CREATE TABLE Mode (N LONG, " + kOldModeColumns + ", Key LONG)",
                    "INSERT INTO Mode (N," + kOldModeNames + ",Key) VALUES (4,1,2,3,4,5,6,7,8,9,10,11,%KEY)"},
                   "Mode",
                   {"N=4", "Param1=3", "Param2=11", "Param3=10", "Param9=1", "Param10=9", "Param11=2",
                    "Param20=4", "Param21=5", "Param22=6", "Param23=7", "Param24=8"}},
        LayoutCase{"BothRegimeLayoutsTakeTheCurrentEvenWhenEmpty",
                   {"DROP TABLE Mode",
                    "CREATE TABLE Mode (N LONG, " + paramColumns() + ", Time TEXT, Mode TEXT, " +
                        kOldModeColumns + ", Key LONG)",
                    "INSERT INTO Mode (N,Param1,Param9,Time,Mode," + kOldModeNames +
                        ",Key) VALUES (1,100,NULL,'10:00','Холостой ход',1,2,3,4,5,6,7,8,9,10,11,%KEY)"},
                   "Mode",
                   {"N=1", "Param1=100", "Time=10:00", "Mode=Холостой ход"}},
        LayoutCase{"OldScalarColumnsWithoutDirection",
                   {"DROP TABLE Speed",
                    "CREATE TABLE Speed (N LONG, A1 SINGLE, A2 SINGLE, A3 SINGLE, A4 SINGLE, A5 SINGLE, "
                    "A6 SINGLE, A7 SINGLE, A8 SINGLE, Key LONG)",
                    "INSERT INTO Speed VALUES (2, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, %KEY)"},
                   "Speed",
                   {"N=2", "P1=1.5", "P2=2.5", "P3=3.5", "P4=4.5", "P5=5.5", "P6=6.5", "P7=7.5", "P8=8.5",
                    "Direction=1"}},
        LayoutCase{"BothScalarLayoutsTakeTheCurrentEvenWhenEmpty",
                   {"DROP TABLE HighFreq",
                    "CREATE TABLE HighFreq (N LONG, P1 SINGLE, P2 SINGLE, P3 SINGLE, P4 SINGLE, P5 SINGLE, "
                    "P6 SINGLE, P7 SINGLE, P8 SINGLE, A1 SINGLE, A2 SINGLE, A3 SINGLE, A4 SINGLE, "
                    "A5 SINGLE, A6 SINGLE, A7 SINGLE, A8 SINGLE, Direction BYTE, Key LONG)",
                    "INSERT INTO HighFreq VALUES (1, 10, NULL, 30, 40, 50, 60, 70, 80, 1, 2, 3, 4, 5, 6, 7, 8, "
                    "3, %KEY)"},
                   "HighFreq",
                   {"N=1", "P1=10", "P3=30", "P4=40", "P5=50", "P6=60", "P7=70", "P8=80", "Direction=3"}},
        LayoutCase{"OldLowFrequencyTable",
                   {"DROP TABLE LowFreq",
                    "CREATE TABLE LowFreq (N LONG, A1 SINGLE, A2 SINGLE, A3 SINGLE, A4 SINGLE, A5 SINGLE, "
                    "A6 SINGLE, A7 SINGLE, A8 SINGLE, Direction BYTE, Key LONG)",
                    "INSERT INTO LowFreq VALUES (1, 8, 7, 6, 5, 4, 3, 2, 1, 2, %KEY)"},
                   "LowFreq",
                   {"N=1", "P1=8", "P2=7", "P3=6", "P4=5", "P5=4", "P6=3", "P7=2", "P8=1", "Direction=2"}}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

// Empty or unreadable values must not cost the job its rows: they become the field's default.
// Fields that may be empty stay so, such as Prim and the regime parameters.
TEST_F(MergeTest, EmptyValuesTakeTheDefaultsAndRowsWithoutDirectionGetTheFirst) {
    const QString src = makeSource();
    const int key = addJobRow(kPusk, src);
    // An older vectors table without defaults or constraints, and a job row with holes.
    run(src, "DROP TABLE Vectors");
    // The table lacks Direction and the pairs from A3 on, so missing columns are tested along with
    // empty cells.
    run(src,
        "CREATE TABLE Vectors (N LONG, A1 SINGLE, F1 LONG, A2 SINGLE, F2 LONG, View BOOLEAN, Key LONG)");
    // The engine keeps a text in a numeric column when it does not look like a number. 'много' and
    // 'север' are therefore stored as texts, and both must arrive as 0.
    run(src, "INSERT INTO Vectors VALUES (1, NULL, NULL, 'много', 'север', NULL, ?)", {key});
    // A sound row beside the broken one: its values must pass unchanged, and its View of 0 must
    // not be taken for empty, which would give true.
    run(src, "INSERT INTO Vectors VALUES (2, 2.5, 90, 3.5, 180, 0, ?)", {key});
    run(src, "INSERT INTO Gruz (N,P,Massa,F,Prim,Key) VALUES (1,'1',NULL,'угол',NULL,?)", {key});
    run(src, "INSERT INTO Mode (N,Param5,Key) VALUES (1,NULL,?)", {key});
    // The source has one job, so no WHERE is needed. With its description gone, keysOf() cannot
    // find the job by text, and the test takes the highest key instead.
    run(src, "UPDATE Config SET Name3=NULL, Color3=NULL, Style3=NULL, Width3=NULL, Remark=NULL");

    EXPECT_EQ(merge(src).added, 1);
    openTarget();
    const int added = count("SELECT max(Key) FROM Config");
    QStringList vectors = rowsOf("Vectors", added);
    ASSERT_EQ(vectors.size(), 2);
    EXPECT_TRUE(vectors[0].startsWith("N=1;A1=0;F1=0;A2=0;F2=0;")) << vectors[0].toStdString();
    EXPECT_TRUE(vectors[0].endsWith(";View=true;Direction=1")) << vectors[0].toStdString();
    EXPECT_TRUE(vectors[1].startsWith("N=2;A1=2.5;F1=90;A2=3.5;F2=180;")) << vectors[1].toStdString();
    EXPECT_TRUE(vectors[1].endsWith(";View=false;Direction=1")) << vectors[1].toStdString();
    EXPECT_EQ(rowsOf("Gruz", added), QStringList({"N=1;P=1;Massa=0;F=0;Prim=<Null>"}));
    EXPECT_TRUE(dao::IsNull(gDB->Scalar("SELECT Param5 FROM Mode WHERE Key=?", {added})))
        << "a regime parameter may be empty";
    auto c = gDB->OpenRecordset("SELECT * FROM Config WHERE Key=?", {added});
    // The defaults belong to the numbered channel: an empty Name3 becomes "3", and Color3, Style3
    // and Width3 get fixed values.
    EXPECT_EQ(c->Value("Name3").toString(), "3");
    EXPECT_EQ(c->Value("Color3").toInt(), 16711680);
    EXPECT_EQ(c->Value("Style3").toInt(), 1);
    EXPECT_EQ(c->Value("Width3").toInt(), 1);
    EXPECT_EQ(c->Value("Remark").toString(), "");
    EXPECT_FALSE(dao::IsNull(c->Value("Remark"))) << "the job list leaves out an empty (Null) description";
}

// Another program may keep fractions in whole-number fields: they arrive rounded half to
// even, as typed into the field; one too large for it leaves the field's default.
TEST_F(MergeTest, FractionsInWholeNumberFieldsArriveRoundedAsTyped) {
    const QString src = makeSource();
    const int key = addJobRow(kPusk, src);
    // Halves go to the even neighbour: N 1.5 gives 2, F1 90.5 gives 90, F2 181.5 gives 182 and F3
    // -0.5 gives 0. Direction 2.6 gives 3. F4 3e10 does not fit a 32-bit number and becomes the
    // default 0. View 0.25 is not zero, so it is true.
    run(src,
        "INSERT INTO Vectors (N,A1,F1,F2,F3,F4,View,Direction,Key) "
        "VALUES (1.5,0.5,90.5,181.5,-0.5,3e10,0.25,2.6,?)",
        {key});
    EXPECT_EQ(merge(src).added, 1);
    openTarget();
    EXPECT_EQ(rowsOf("Vectors", count("SELECT max(Key) FROM Config")),
              QStringList({"N=2;A1=0.5;F1=90;A2=0;F2=182;A3=0;F3=0;A4=0;F4=0;A5=0;F5=0;A6=0;F6=0;A7=0;F7=0;"
                           "A8=0;F8=0;View=true;Direction=3"}));
}

// Computed coefficients are left out and hand-entered ones kept, by the status text. The second
// job has no data but such a row, and it must arrive as a job of its own.
TEST_F(MergeTest, OnlyHandEnteredCoefficientsComeOverAndCarrierRowsWithThem) {
    const QString src = makeSource();
    const int key = addJobRow(kPusk, src);
    const int carrier = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300-240", "Иванов", "Ручной ввод КБЧ"}, src);
    const char* sql =
        "INSERT INTO Chuv (N,P,A1,F1,A8,F8,Status,Direction,Key) VALUES (?,?,?,?,?,?,?,?,?)";
    int n = 0;
    // A braced list is evaluated from left to right, so ++n takes effect before the cells after
    // it: the second status gives N=2, П2, 1.5*2=3 and 10*2=20. The numbers thus tell which status
    // a row had.
    for (const char* status : {"Расчет", "Ручной ввод", "Груз", "Режим", "ручной ВВОД"})
        run(src, sql, {++n, "П" + QString::number(n), 1.5 * n, 10 * n, 2.5, 45, QString::fromUtf8(status), 2, key});
    run(src, sql, {1, "Т", 0.25, 7, 0, 0, "Ручной ввод", 4, carrier});

    EXPECT_EQ(merge(src).added, 2);
    openTarget();
    const int job = keysOf(kPusk.remark).at(0);
    // Ordering by N makes the result independent of the order in which the rows were written.
    auto rs = gDB->OpenRecordset("SELECT N,P,A1,F1,A8,F8,Status,Direction FROM Chuv WHERE Key=? ORDER BY N", {job});
    QStringList got;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->FieldCount(); ++i) cells << rs->Value(i).toString();
        got << cells.join(' ');
    }
    // Rows 2 and 5 remain. The fifth was stored as "ручной ВВОД" and arrives in the standard
    // spelling, so later exact comparisons of the status find it.
    EXPECT_EQ(got, QStringList({"2 П2 3 20 2.5 45 Ручной ввод 2", "5 П5 7.5 50 2.5 45 Ручной ввод 2"}));
    // at(0) throws when the job did not arrive, which ends the test at once instead of reading
    // past an empty vector.
    const int newCarrier = keysOf("Ручной ввод КБЧ").at(0);
    EXPECT_EQ(count("SELECT count(*) FROM Chuv WHERE Key=? AND P='Т' AND Direction=4", {newCarrier}), 1);
}

// Key 0 belongs to no job in Config, so copying its rows would give the target data without an
// owner.
TEST_F(MergeTest, RowsUnderKeyZeroNeverComeOver) {
    const QString src = makeSource();
    const int key = addJobRow(kPusk, src);
    fillJob(key, 1, src);
    fillJob(0, 9, src);  // the forecast's scratch rows
    // The status is the one that lets a coefficient through, so the key alone must keep this row
    // out.
    run(src, "INSERT INTO Chuv (N,P,Status,Direction,Key) VALUES (1,'1','Ручной ввод',1,0)");

    EXPECT_EQ(merge(src).added, 1);
    openTarget();
    for (const char* t : {"Vectors", "Gruz", "Mode", "Chuv", "Speed", "LowFreq", "HighFreq"}) {
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE Key=0 OR Key IS NULL").arg(t)), 0) << t;
        // The job's own two rows per table are expected and nothing more; Chuv stays at 0 because
        // fillJob() writes no hand-entered coefficients.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(t)), QString(t) == "Chuv" ? 0 : 2) << t;
    }
}

// A colleague's file keeps a job's rows where they were typed: together, in job order,
// or spread between other jobs' rows when a job was taken up again later. Every job gets
// exactly its own rows, in the order the file holds them, past the size of one batch.
class MergeRowOrderTest : public MergeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MergeRowOrderTest, RowsArriveWithTheirJobsWhereverTheFileKeepsThem) {
    const bool spread = GetParam();
    const QString src = makeSource();
    const int first = addJobRow(kPusk, src), second = addJobRow(kBalance, src);
    // Writes rows numbered `from` to `to` for one job. A1 and F1 depend on the key, so equal
    // numbers of two jobs still differ: for key 1, row 1 has A1 = 1*1.5+1 = 2.5 and F1 = (7+1)%360
    // = 8, for key 2 it has 3.5 and 9.
    auto vectors = [&](int key, int from, int to) {
        run(src,
            "WITH RECURSIVE s(n) AS (SELECT ? UNION ALL SELECT n+1 FROM s WHERE n<?) "
            "INSERT INTO Vectors (N,A1,F1,Direction,Key) "
            "SELECT n, n*1.5+?, (n*7+?)%360, 1+n%2, ? FROM s",
            {from, to, key, key, key});
    };
    if (spread) {
        // Each job's rows lie in two stretches with the other's between them, so a reader that
        // stops at the first foreign key would lose the second stretch.
        vectors(second, 1, 5);
        vectors(first, 1, 600);
        vectors(second, 6, 9);
        vectors(first, 601, 1100);
    } else {
        vectors(first, 1, 1100);
        vectors(second, 1, 9);
    }
    // The first job has no row in this table, so a reader moving through the jobs in step must
    // pass over it and still give the row to the second.
    run(src, "INSERT INTO Chuv (N,P,A1,Status,Direction,Key) VALUES (1,'1',0.5,'Ручной ввод',1,?)",
        {second});

    EXPECT_EQ(merge(src).added, 2);
    openTarget();
    // Hides the fixture's helper of the same name. It orders by rowid, the order in which the rows
    // were written, because the order itself is under test here and sorting by N would cover up a
    // mistake.
    auto rowsOf = [](dao::Database& db, int key) {
        QStringList out;
        auto rs = db.OpenRecordset(
            "SELECT N, A1, F1, Direction FROM Vectors WHERE Key=? ORDER BY rowid", {key});
        // An empty recordset is skipped before MoveFirst() and gives an empty list.
        if (rs->RecordCount() > 0)
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(rs->Value("N").toInt())
                           .arg(rs->Value("A1").toDouble())
                           .arg(rs->Value("F1").toInt())
                           .arg(rs->Value("Direction").toInt());
        return out;
    };
    auto source = dao::Database::Open(src);
    const QStringList wantFirst = rowsOf(*source, first), wantSecond = rowsOf(*source, second);
    source->Close();
    // Makes sure that the expected list is complete, so the comparison below cannot pass on two
    // short lists.
    ASSERT_EQ(wantFirst.size(), 1100);
    EXPECT_EQ(rowsOf(*gDB, keysOf(kPusk.remark).at(0)), wantFirst);
    EXPECT_EQ(rowsOf(*gDB, keysOf(kBalance.remark).at(0)), wantSecond);
    EXPECT_EQ(count("SELECT count(*) FROM Chuv"), 1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MergeRowOrderTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "Spread" : "InJobOrder");
                         });

// A table written by another program may hold its keys as fractions (1.0 is the key 1,
// 1.5 no job's key) or as texts, in job order or not: a job gets the rows that its key
// selects, as the engine compares keys, and no others.
class MergeKeyKindTest : public MergeTest, public ::testing::WithParamInterface<bool> {};

// Each job must get exactly the rows that a query by its key would select. A reader that goes
// through the table once has to agree with that comparison for every kind of key.
TEST_P(MergeKeyKindTest, RowsUnderKeysOfOtherKindsArriveAsTheEngineComparesThem) {
    const bool inJobOrder = GetParam();
    const QString src = makeSource();
    const int first = addJobRow(kPusk, src), second = addJobRow(kBalance, src);
    run(src, "DROP TABLE Vectors");
    // A column without a type converts nothing in SQLite, so 1.0 stays a fraction and '2' a text.
    // With a numeric type both would turn into whole numbers and the test would lose its point.
    run(src, "CREATE TABLE Vectors (N LONG, A1 SINGLE, Key)");  // the key keeps any kind
    const auto row = [&](int n, const QVariant& key) {
        run(src, "INSERT INTO Vectors (N, A1, Key) VALUES (?, ?, ?)", {n, n * 0.5, key});
    };
    // With keys 1 and 2, job 1 owns the rows under 1 and 1.0 and job 2 those under 2 and 2.0. The
    // rows under 1.5, '2' and 'ключ' belong to nobody, as a text is not equal to a number here. In
    // the spread case the row under 1.0 comes after the second job's first row.
    row(1, first);
    if (inJobOrder) row(2, static_cast<double>(first));
    row(3, first + 0.5);
    row(1, second);
    if (!inJobOrder) row(2, static_cast<double>(first));
    row(2, static_cast<double>(second));
    row(4, QStringLiteral("%1").arg(second));
    row(5, QStringLiteral("ключ"));
    // Within the index whole numbers and fractions are ordered by value and texts come after them,
    // so 1 and 1.0 stand side by side.
    run(src, "CREATE INDEX Vectors_Key_N ON Vectors (Key, N)");

    EXPECT_EQ(merge(src).added, 2);
    openTarget();
    for (const auto& [remark, want] :
         {std::pair{kPusk.remark, QStringList{"N=1;A1=0.5", "N=2;A1=1"}},
          std::pair{kBalance.remark, QStringList{"N=1;A1=0.5", "N=2;A1=1"}}}) {
        QStringList got;
        // The source table has no further data columns, so the first two cells, N and A1, say
        // which row arrived; the rest are defaults.
        for (const QString& r : rowsOf("Vectors", keysOf(remark).at(0))) got << r.section(';', 0, 1);
        EXPECT_EQ(got, want) << remark.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MergeKeyKindTest, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "InJobOrder" : "Spread");
                         });

TEST_F(MergeTest, AJobThatFailsHalfWayLeavesNoTraceAndTheOthersArrive) {
    const QString src = makeSource();
    // The failing job stands between two good ones, so the test sees both that earlier work is
    // kept and that the merge goes on. Its station, unit, type and specialist occur nowhere else,
    // which makes leftovers in the books visible.
    for (const JobHeaderRow& j : {kPusk, JobHeaderRow{"Новая ГРЭС", "ТГ-7", "Т-7", "Новиков", "Сбойная"}, kBalance}) {
        const int key = addJobRow(j, src);
        fillJob(key, 2, src);
        if (j.remark == "Сбойная") run(src, "UPDATE Mode SET Mode='сбой' WHERE Key=?", {key});
    }
    // The program's file refuses one row of the second job, after its header, vectors and
    // weights were written.
    prepare("CREATE TRIGGER refuse BEFORE INSERT ON Mode WHEN NEW.Mode='сбой' "
            "BEGIN SELECT RAISE(ABORT, 'запись отклонена'); END");

    const MergeResult r = merge(src);
    EXPECT_EQ(r.viewed, 3);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.failed, 1);
    EXPECT_TRUE(r.failure.contains("Сбойная")) << r.failure.toStdString();
    // Viewed, added and failed each get a line of their own. startsWith() leaves open the detail
    // about the failed job that follows.
    EXPECT_TRUE(exchange::MergeMessage(r).startsWith(
        "Просмотрено 3 работ.\r\nУспешно добавлено 2 новых работ.\r\nНе удалось добавить работ: 1."));
    openTarget();
    EXPECT_TRUE(keysOf("Сбойная").empty());
    for (const char* book : {"Stancia", "Agregat", "Type", "Men"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE Name IN ('Новая ГРЭС','ТГ-7','Т-7','Новиков')")
                            .arg(book)),
                  0)
            << book;
    // Two jobs arrived with two rows per table, so 4; a 5 or 6 would be remains of the failed one.
    for (const char* t : {"Vectors", "Gruz", "Mode", "Speed", "LowFreq", "HighFreq"})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(t)), 4) << t;
    EXPECT_EQ(keysOf(kBalance.remark).size(), 1u);
}

// The jobs share their four names and each has at most one defect, so a refusal can come from that
// defect alone.
TEST_F(MergeTest, AJobWithoutDateOrWithAMissingReferenceIsNotAdded) {
    const QString src = makeSource();
    const int noDate = addJobRow({"А", "Б", "В", "Г", "Без даты"}, src);
    run(src, "UPDATE Config SET Date=NULL WHERE Key=?", {noDate});
    const int noStation = addJobRow({"А", "Б", "В", "Г", "Без станции"}, src);
    // No row of the station book has this code, so there is no name by which to find or add the
    // station in the target.
    run(src, "UPDATE Config SET Stancia=999 WHERE Key=?", {noStation});
    addJobRow({"А", "Б", "В", "Г", "Целая"}, src);

    const MergeResult r = merge(src);
    EXPECT_EQ(r.viewed, 3);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.failed, 2);
    // Two jobs failed, but the text tells of the first, which is the one without a date.
    EXPECT_TRUE(r.failure.contains("Без даты")) << r.failure.toStdString();
    openTarget();
    EXPECT_TRUE(keysOf("Без станции").empty());
    EXPECT_EQ(keysOf("Целая").size(), 1u);
}

// --- Files that are refused ---------------------------------------------------------------

struct BadFile {
    const char* name;
    // Gets the fixture for making a source and the test's folder. It runs inside the test, as
    // neither exists yet when the cases are listed.
    std::function<QString(MergeFixture&, const QString& dir)> make;  // returns the path chosen
    const char* says;                                                // a piece of the message
};

// The using lines make protected helpers of the fixture public, because the functions that make
// the bad files stand outside the class.
class MergeRefusalTest : public MergeTest, public ::testing::WithParamInterface<BadFile> {
public:
    using MergeFixture::bytesOf;
    using MergeFixture::makeSource;
    using MergeFixture::run;
    QString programDb() const { return dir_.dbPath(); }
};

// Replaces whatever the file held and returns the path, so a case can be written as a single
// expression.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A source of the current layout with one statement run on it.
std::function<QString(MergeFixture&, const QString&)> sourceAfter(const QString& sql) {
    // The statement is captured by value, since the function runs long after sourceAfter() has
    // returned. The cast holds because the test passes itself, an object of a class derived from
    // MergeRefusalTest; through MergeFixture the helper would not be accessible.
    return [sql](MergeFixture& f, const QString&) {
        const QString p = static_cast<MergeRefusalTest&>(f).makeSource("altered.mdb");
        MergeRefusalTest::run(p, sql);
        return p;
    };
}

// A copy of the Jet 4 sample file, changed by `spoil`.
std::function<QString(MergeFixture&, const QString&)> oldFile(std::function<void(QByteArray&)> spoil = {}) {
    // The sample is read into memory and written to the test's folder, so `spoil` cannot touch the
    // original. Without a `spoil` the copy stays as it was.
    return [spoil](MergeFixture&, const QString& d) {
        QByteArray bytes = MergeRefusalTest::bytesOf(QStringLiteral(KORVANTA_JET_SAMPLES "/testV2000.mdb"));
        if (spoil) spoil(bytes);
        return writeFile(d + "/old.mdb", bytes);
    };
}

// A refusal must come before the first write. The target has a job in it, and the images are taken
// after make(), so the preparation of the file is not counted as a change.
TEST_P(MergeRefusalTest, NothingChangesAndTheUserIsToldWhy) {
    addJobRow(kPusk);
    const QString path = GetParam().make(*this, dir_.path());
    const QByteArray target = bytesOf(dir_.dbPath());
    const QByteArray source = bytesOf(path);
    QString message;
    // If the merge goes through, the message stays empty and the check of its text fails, so no
    // separate failure is needed.
    try {
        merge(path);
    } catch (const exchange::MergeRefused& e) {
        message = e.message();
    }
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().says))) << message.toStdString();
    // The path is given as the user chose it: for a link it names the link, not the file behind
    // it.
    EXPECT_TRUE(message.endsWith("(" + path + ")")) << message.toStdString();
    EXPECT_EQ(bytesOf(dir_.dbPath()), target);
    EXPECT_EQ(bytesOf(path), source);
}

// The cases go from files that are no database at all, through spoilt files of the old engine, to
// files of the current engine that are the program's own, lack a table or field, or are cut short.
// The old sample is cut once at 12 whole pages of 4096 bytes and once 1000 bytes further, inside a
// page, and the two give different messages.
INSTANTIATE_TEST_SUITE_P(
    Files, MergeRefusalTest,
    ::testing::Values(
        BadFile{"Missing", [](MergeFixture&, const QString& d) { return d + "/нет.mdb"; }, "не найден"},
        BadFile{"Empty", [](MergeFixture&, const QString& d) { return writeFile(d + "/empty.mdb", {}); },
                "не является базой данных"},
        BadFile{"Text",
                [](MergeFixture&, const QString& d) { return writeFile(d + "/notes.mdb", "Список работ\n"); },
                "не является базой данных"},
        BadFile{"JetSignature",
                [](MergeFixture&, const QString& d) {
                    // The length 20 is given because the literal holds zero bytes: 4 bytes, 15
                    // characters and a closing zero. The byte at offset 20 is then the first of
                    // the filler, 0x11, the same place that the JetNewerFormat case sets to 2, and
                    // the message is the same.
                    return writeFile(d + "/old.mdb", QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) +
                                                          QByteArray(2048, '\x11'));
                },
                "более новом формате"},
        // Files of the old engine: a sample of the format without the program's tables, and
        // that sample spoilt in the ways a copy or a disk spoils files.
        BadFile{"JetWithoutTheProgramsTables", oldFile(), "нет таблицы Config"},
        BadFile{"JetCutAtAPage", oldFile([](QByteArray& b) { b.truncate(4096 * 12); }), "повреждён"},
        BadFile{"JetCutInsideAPage", oldFile([](QByteArray& b) { b.truncate(4096 * 12 + 1000); }), "обрезан"},
        BadFile{"JetRandomAfterTheHeader", oldFile([](QByteArray& b) {
                    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
                    QRandomGenerator random(33);
                    // Starts after the first 4096 bytes: the header stays whole, the file is still
                    // recognized as the old format, and the damage is met later, while its
                    // contents are read.
                    for (qsizetype i = 4096; i < b.size(); ++i) b[i] = static_cast<char>(random.bounded(256));
                }),
                "повреждён"},
        BadFile{"JetNewerFormat", oldFile([](QByteArray& b) { b[0x14] = 2; }), "более новом формате"},
        BadFile{"JetWithAPassword", oldFile([](QByteArray& b) { b[0x42] = static_cast<char>(b[0x42] ^ 0x41); }),
                "защищена паролем"},
        BadFile{"ProgramsOwnFile", [](MergeFixture&, const QString& d) { return d + "/Korvanta.mdb"; },
                "с которой работает программа"},
        BadFile{"ProgramsOwnFileThroughALink",
                [](MergeFixture&, const QString& d) {
                    // The two paths differ as texts, so the program's own file must be recognized
                    // by where the link leads.
                    QFile::link(d + "/Korvanta.mdb", d + "/link.mdb");
                    return d + "/link.mdb";
                },
                "с которой работает программа"},
        BadFile{"NoJobTable", sourceAfter("DROP TABLE Config"), "нет таблицы Config"},
        BadFile{"NoDateField", sourceAfter("ALTER TABLE Config DROP COLUMN Date"), "нет поля Date"},
        BadFile{"Truncated",
                [](MergeFixture& f, const QString& d) {
                    // Leaves 4096*3+100 = 12388 bytes. The start of the file is intact, so it
                    // still passes for a database of the current engine, and the failure comes
                    // when its contents are read.
                    const QString p = static_cast<MergeRefusalTest&>(f).makeSource("cut.mdb");
                    return writeFile(d + "/cut2.mdb", MergeRefusalTest::bytesOf(p).left(4096 * 3 + 100));
                },
                "не удаётся прочитать"}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

}  // namespace
