/*
 * Tests the operations on whole jobs: copy, delete, create, sort, filter, reference lookup and the
 * station tree. Each fixture test starts from two filled jobs plus scratch rows under key 0, calls
 * into frame::, and reads the tables back through gDB to see what changed and what did not. Much
 * of the input travels through globals such as gKey, gFilterStancia and gRemark, so a test sets
 * them before the call. The two sort tests need no fixture, since they only turn one text into
 * another.
 */
#include "JobListSupport.h"
#include "state/JobOps.h"

namespace {

// Spelled out here instead of being taken from frame::JobDataTables(), so the copy and delete
// checks do not depend on the program's own list. Config holds the job's header row.
const QStringList kJobTables = {"Config",  "Chuv", "Gruz",  "HighFreq",
                                "LowFreq", "Mode", "Speed", "Vectors"};

class JobOpsTest : public JobListFixture {
protected:
    // Two filled jobs, the program, and the forecast's scratch rows under key 0.
    void SetUp() override {
        JobListFixture::SetUp();
        // The apostrophes in the specialist and the remark would break a statement that pasted
        // values into its SQL text.
        a_ = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300-240", "О'Нил", "Балансировка д'Арк"});
        b_ = addJobRow({"Шатурская ГРЭС", "ТГ-1", "К-200-130", "Иванов", "Вибрация"});
        fillJob(a_, 1);
        fillJob(b_, 2);
        // Gives a_ values in picture, support and scale columns, so a copy has something to carry
        // over there, and a picture to leave out.
        prepare(
            "UPDATE Config SET Picture = x'0102', Name3 = 'Опора 3', Visible5 = 0, ScaleName2 = "
            "'Допуск', "
            "ScaleValue2 = 7.1, ScaleView2 = 1 WHERE Key = ?",
            {a_});
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // against a program that did not start.
        ASSERT_TRUE(frame::StartProgram());
        // A start clears the scratch rows: they are written while the program runs.
        fillJob(0, 3);
    }
    // Most tests act on one of these jobs and use the other as the neighbour that must stay as it
    // was.
    int a_ = 0, b_ = 0;
};

TEST_F(JobOpsTest, CopyGivesEqualRowsUnderTheNewKeyAndNothingElseChanges) {
    const QStringList before = everyJobRow();
    const int copy = frame::CopyJob(a_);
    // b_ was added last, so a key above it collides with neither job.
    EXPECT_GT(copy, b_);
    for (const QString& t : kJobTables) {
        // Checked first because two empty lists would also compare equal on the next line.
        EXPECT_FALSE(rowsOf(t, a_).isEmpty()) << t.toStdString();
        EXPECT_EQ(rowsOf(t, copy), rowsOf(t, a_)) << t.toStdString();
    }
    // Remark and picture are where a copy differs from its source on purpose, so they are checked
    // apart from the row comparison.
    EXPECT_EQ(gDB->Scalar("SELECT Remark FROM Config WHERE Key=?", {copy}).toString(),
              "Копия Балансировка д'Арк");
    EXPECT_TRUE(dao::IsNull(gDB->Scalar("SELECT Picture FROM Config WHERE Key=?", {copy})))
        << "the picture is not copied";
    // Everything that was there is there unchanged; the copy only adds.
    QStringList after = everyJobRow();
    // removeOne takes out a single match, so a row present twice before must be present twice
    // after. What is left in the list is what the copy added.
    for (const QString& row : before) EXPECT_TRUE(after.removeOne(row)) << row.toStdString();
    int added = 0;
    for (const QString& t : kJobTables) added += rowsOf(t, copy).size();
    EXPECT_EQ(after.size(), added);
    // NULL matches no "Key=?" condition, so rows inserted without a key would escape the counts by
    // key and need their own query.
    EXPECT_EQ(count("SELECT count(*) FROM Vectors WHERE Key IS NULL"), 0);
}

TEST_F(JobOpsTest, CopyOfAJobWithoutDataIsHeaderOnly) {
    // Empties the data tables for b_ but leaves its Config row, since the header is compared with
    // the copy below.
    for (const QString& t : frame::JobDataTables())
        gDB->Execute(QStringLiteral("DELETE FROM %1 WHERE Key=?").arg(t), {b_});
    const int copy = frame::CopyJob(b_);
    EXPECT_EQ(rowsOf("Config", copy), rowsOf("Config", b_));
    for (const QString& t : frame::JobDataTables())
        EXPECT_TRUE(rowsOf(t, copy).isEmpty()) << t.toStdString();
}

TEST_F(JobOpsTest, CopiedDescriptionIsCutTo255) {
    // The prefix "Копия " has 6 characters, so the full text would be 261 long. The cut to 255
    // keeps the prefix and 249 of the 255 letters.
    const QString longRemark = QString(255, QChar(u'ж'));
    gDB->Execute("UPDATE Config SET Remark=? WHERE Key=?", {longRemark, a_});
    const int copy = frame::CopyJob(a_);
    const QString remark = gDB->Scalar("SELECT Remark FROM Config WHERE Key=?", {copy}).toString();
    EXPECT_EQ(remark.size(), 255);
    EXPECT_EQ(remark, ("Копия " + longRemark).left(255));
}

TEST_F(JobOpsTest, CopyAndDeleteAreAllOrNothing) {
    struct Case {
        const char* trigger;
        std::function<void(int)> op;
    };
    // Each trigger makes the work on Vectors fail. RAISE(ABORT) undoes only the statement that hit
    // it, so rows already written to or removed from other tables come back only if the whole
    // operation is rolled back.
    const Case cases[] = {
        {"CREATE TEMP TRIGGER stop BEFORE INSERT ON Vectors BEGIN SELECT RAISE(ABORT, 'сбой'); END",
         [](int k) { frame::CopyJob(k); }},
        {"CREATE TEMP TRIGGER stop BEFORE DELETE ON Vectors BEGIN SELECT RAISE(ABORT, 'сбой'); END",
         [](int k) { frame::DeleteJob(k); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        gDB->Execute(c.trigger);
        const QStringList before = everyJobRow();
        EXPECT_THROW(c.op(b_), dao::Error);
        EXPECT_EQ(everyJobRow(), before);
        // Both cases name their trigger "stop", so the second CREATE would fail if the first were
        // still there.
        gDB->Execute("DROP TRIGGER stop");
    }
}

TEST_F(JobOpsTest, DeleteRemovesTheJobFromAllEightTablesAndNothingElse) {
    // Table name and key are put in front of the rows, so rows that moved to another table or key
    // would show up as a difference. Key 0 is included because the forecast's scratch rows must
    // survive too.
    QStringList kept;
    for (const QString& t : kJobTables)
        for (int key : {b_, 0}) kept << t + QString::number(key) + rowsOf(t, key).join('\n');
    ASSERT_TRUE(frame::DeleteJob(a_));
    for (const QString& t : kJobTables)
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE Key=?").arg(t), {a_}), 0)
            << t.toStdString();
    QStringList now;
    for (const QString& t : kJobTables)
        for (int key : {b_, 0}) now << t + QString::number(key) + rowsOf(t, key).join('\n');
    EXPECT_EQ(now, kept);
}

TEST_F(JobOpsTest, TheOpenJobIsNotDeletedAlsoWhileTheForecastRuns) {
    struct Case {
        const char* name;
        // Flags, not real keys: 1 stands for a_, which is only known at run time, and 0 leaves the
        // global at 0.
        int key, saved;
        bool forecast;
    };
    for (const Case& c : {Case{"open", 1, 0, false}, Case{"forecast", 0, 1, true}}) {
        SCOPED_TRACE(c.name);
        // While the forecast runs the current key is 0 and the open job's key waits in gSavedKey,
        // so a check against gKey alone would let the open job be deleted.
        gKey = c.key ? a_ : 0;
        gSavedKey = c.saved ? a_ : 0;
        gViewGruzLoaded = c.forecast;
        EXPECT_FALSE(frame::DeleteJob(a_));
        EXPECT_EQ(count("SELECT count(*) FROM Vectors WHERE Key=?", {a_}), 2);
        EXPECT_EQ(count("SELECT count(*) FROM Config WHERE Key=?", {a_}), 1);
    }
    // The flag is global and the last case leaves it set.
    gViewGruzLoaded = false;
}

TEST(JobOpsSort, OnlyTheSixFieldsWithAnOptionalDescReachTheQuery) {
    struct Case {
        const char* stored;
        const char* used;
    };
    // The first six are accepted as they stand. The rest fall back to the date: an empty text, a
    // real column that is not on the list, a doubled Desc, appended SQL, and even two spaces
    // before Desc, because only the exact spelling counts.
    const Case cases[] = {
        {"Config.Date", "Config.Date"},
        {"Stancia.Name", "Stancia.Name"},
        {"Agregat.Name Desc", "Agregat.Name Desc"},
        {"Type.Name", "Type.Name"},
        {"Config.Remark Desc", "Config.Remark Desc"},
        {"Men.Name Desc", "Men.Name Desc"},
        {"", "Config.Date"},
        {"Config.Key", "Config.Date"},
        {"Men.Name Desc Desc", "Config.Date"},
        {"Men.Name DESC; DELETE FROM Config", "Config.Date"},
        {"Config.Date, (SELECT 1)", "Config.Date"},
        {"Stancia.Name  Desc", "Config.Date"},
    };
    for (const Case& c : cases) EXPECT_EQ(frame::ValidSort(c.stored), c.used) << c.stored;
}

TEST(JobOpsSort, EachHeaderClickReversesTheDirection) {
    struct Step {
        int column;
        const char* sort;
    };
    // The direction flips on every click, also when the column changes. From Stancia.Name Desc a
    // click on column 5 gives Men.Name ascending, and the next one, on column 4, gives
    // Config.Remark Desc.
    const Step steps[] = {{0, "Config.Date Desc"},   {1, "Stancia.Name"},
                          {1, "Stancia.Name Desc"},  {5, "Men.Name"},
                          {4, "Config.Remark Desc"}, {3, "Type.Name"},
                          {2, "Agregat.Name Desc"},  {0, "Config.Date"}};
    QString sort = frame::kDefaultSort;
    for (const Step& s : steps) {
        sort = frame::HeaderSort(s.column, sort);
        EXPECT_EQ(sort, s.sort);
    }
    EXPECT_EQ(frame::HeaderSort(6, sort), sort) << "no such column: nothing changes";
}

TEST_F(JobOpsTest, BrokenPatternsMatchNothingAndQuotesAreData) {
    struct Case {
        const char* station;
        const char* men;
        int jobs;
    };
    // Matching ignores case, so "*грэс" finds both stations. "?" stands for one character and
    // "[!Р]*" leaves out names starting with Р, which keeps only Шатурская. An unclosed bracket
    // gives no rows instead of an error, and the quoted OR text is compared as a plain name.
    const Case cases[] = {
        {"*", "*", 2},     {"*грэс", "*", 2},       {"рЯЗАНСКАЯ*", "о'нил", 1},
        {"[abc", "*", 0},  {"*", "' OR '1'='1", 0}, {"Ш?турская ГРЭС", "*", 1},
        {"[!Р]*", "*", 1},
    };
    for (const Case& c : cases) {
        gFilterStancia = c.station;
        gFilterMen = c.men;
        // List and tree read the same filter globals and must agree on the number of jobs.
        EXPECT_EQ(frame::OpenJobList(frame::kDefaultSort)->RecordCount(), c.jobs)
            << c.station << " " << c.men;
        EXPECT_EQ(frame::OpenJobTree()->RecordCount(), c.jobs) << c.station << " " << c.men;
    }
}

TEST_F(JobOpsTest, ReferenceNamesAreFoundWhateverTheirCase) {
    const int men = count("SELECT count(*) FROM Men");
    // Here count() serves to read a single number, the code, not to count rows.
    const int code = count("SELECT Code FROM Men WHERE Name='Иванов'");
    // SQLite's built-in case folding covers ASCII only, so Cyrillic names in another case are the
    // ones worth testing.
    EXPECT_EQ(frame::ReferenceCode("Men", "иВАНОВ"), code);
    EXPECT_EQ(frame::ReferenceCode("Men", "о'нИЛ"),
              count("SELECT Code FROM Men WHERE Name=?", {"О'Нил"}));
    // An unchanged total shows that the lookups found the existing rows and did not add a second
    // spelling.
    EXPECT_EQ(count("SELECT count(*) FROM Men"), men);

    // An unknown name is added and its code returned. Asking again in capitals must give that same
    // code.
    const int added = frame::ReferenceCode("Stancia", "Станция д'Арк");
    EXPECT_EQ(frame::ReferenceCode("Stancia", "СТАНЦИЯ Д'АРК"), added);
    EXPECT_EQ(count("SELECT count(*) FROM Stancia WHERE Name=?", {"Станция д'Арк"}), 1);
    rsStancia->FindFirst("Code=?", {added});
    EXPECT_FALSE(rsStancia->NoMatch()) << "the program's book is re-queried";

    // The program's book stays on its row: the shaft line edits the type it stands on.
    rsType->FindFirst("Name=?", {"К-200-130"});
    const int standing = rsType->Value("Code").toInt();
    frame::ReferenceCode("Type", "К-800");
    frame::ReferenceCode("Type", "К-300-240");
    EXPECT_EQ(rsType->Value("Code").toInt(), standing);
    // Two types come from the setup and К-800 is the third; К-300-240 already existed and adds
    // nothing.
    EXPECT_EQ(rsType->RecordCount(), 3);
    // A table name cannot be bound as a parameter, so a name that is no reference table has to be
    // refused before it reaches a statement.
    EXPECT_THROW(frame::ReferenceCode("Config; DROP TABLE Men", "x"), dao::Error);
}

TEST_F(JobOpsTest, NewJobIsCompleteAndOpensWithEightVisiblePoints) {
    // CreateJob takes the header from these globals. The time of 14:30 is there to be dropped: the
    // job reads back with 0:00.
    gDate = QDateTime(QDate(2027, 3, 4), QTime(14, 30));
    gRemark = "Пуск";
    gMenName = "Петров";
    gStanciaName = "Рязанская ГРЭС";
    gAgregatName = "ТГ-3";
    gTypeName = "К-300-240";
    const int key = frame::CreateJob();
    // Opening the job loads the stored header back into the globals, so the checks below see what
    // was saved.
    frame::OpenJob(key);
    EXPECT_EQ(gKey, key);
    EXPECT_EQ(gPointOnCount, 8);
    EXPECT_EQ(gMasMode, 0);
    EXPECT_EQ(gDate, QDateTime(QDate(2027, 3, 4), QTime(0, 0))) << "the date part only";
    EXPECT_EQ(gMenName, "Петров");
    EXPECT_EQ(rsVectors->RecordCount(), 0);
    EXPECT_EQ(frame::OpenJobList(frame::kDefaultSort)->RecordCount(), 3);
}

}  // namespace

namespace {

// Writes the tree as indented lines: stations flush left, units by two spaces, jobs by four with
// their key. Comparing two such lists compares nesting, order and job identity at once.
QStringList flatTree(const std::vector<frame::TreeStationNode>& tree) {
    QStringList out;
    for (const frame::TreeStationNode& s : tree) {
        out << s.name;
        for (const frame::TreeUnitNode& u : s.units) {
            out << "  " + u.text;
            for (const frame::TreeJobNode& j : u.jobs) out << "    " + QString::number(j.key) + " " + j.Text();
        }
    }
    return out;
}

}  // namespace

// The tree is made from the list's rows in whatever order the list is sorted; it must
// come out as the tree's own query orders and groups it: names without case, equal
// rows by key (so a list sorted by description or specialist does not leak its order),
// a job without a date first, a time of day after the bare day.
TEST_F(JobOpsTest, TreeOfTheListIsTheTreeOfItsOwnQueryInEverySort) {
    // The rows differ in letter case, in Ё against Е, and in time of day. The first and last share
    // station, unit, type and date, so only the key orders them: "я" comes before "ж", though a
    // sort by remark would put it after.
    const JobHeaderRow rows[] = {
        {"ГРЭС-1", "ТГ-1", "К-200", "Яковлев", "я", "2026-01-01"},
        {"грэс-1", "ТГ-1", "К-200", "Иванов", "б", "2026-01-01"},
        {"ГРЭС-1", "тг-1", "К-300", "Андреев", "а", "2026-01-01"},
        {"ГРЭС-1", "ТГ-1", "К-200", "Борисов", "в", "2026-01-01 10:30:00"},
        {"ГРЭС-1", "ТГ-1", "К-200", "Борисов", "г", "2025-12-31"},
        {"Ёлкинская", "ТГ-2", "К-500", "Иванов", "д", "2026-02-01"},
        {"Елкинская", "ТГ-2", "К-500", "Иванов", "е", "2026-02-01"},
        {"ГРЭС-1", "ТГ-1", "К-200", "Иванов", "без даты", "2026-03-01"},
        {"ГРЭС-1", "ТГ-1", "К-200", "Иванов", "ж", "2026-01-01"},
    };
    int undated = 0;
    for (const JobHeaderRow& r : rows) {
        const int key = addJobRow(r);
        if (r.remark == u"без даты") undated = key;
    }
    // SQLite sorts NULL before other values, so this job leads its group although the date it was
    // added with was the latest.
    gDB->Execute("UPDATE Config SET Date=NULL WHERE Key=?", {undated});
    const QStringList expected = flatTree(frame::GroupJobTree(*frame::OpenJobTree()));
    // Pins the reference tree itself, because two trees that were both empty or cut short would
    // still match each other.
    ASSERT_EQ(expected.size(), 26) << expected.join('\n').toStdString();
    // Six columns, two directions and two ways of building make 24 trees, each compared with the
    // one reference.
    for (int column = 0; column < 6; ++column)
        for (const QString& dir : {QString(), QStringLiteral(" Desc")}) {
            const QString sort = frame::SortFieldOfColumn(column) + dir;
            // Made whole or in parts (as the window makes it), the tree reads the same.
            for (const bool inParts : {false, true})
                EXPECT_EQ(flatTree(frame::JobTreeOfList(*frame::OpenJobList(sort), inParts)),
                          expected)
                    << sort.toStdString() << (inParts ? " in parts" : "");
        }
    // Keeps only stations ending in 1, in either letter case, to show that a filtered list and the
    // filtered query still give the same tree.
    gFilterStancia = QStringLiteral("*1");
    EXPECT_EQ(flatTree(frame::JobTreeOfList(*frame::OpenJobList(frame::kDefaultSort))),
              flatTree(frame::GroupJobTree(*frame::OpenJobTree())));
    gFilterStancia = QStringLiteral("нет такой");
    EXPECT_TRUE(frame::JobTreeOfList(*frame::OpenJobList(frame::kDefaultSort)).empty());
}
