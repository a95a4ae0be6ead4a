// The merge on a source that is not a file of this program: tables held in memory, with
// the values typed as the old engine's reader gives them, in the older layouts. No tool
// here writes the old format, so this stands in for an old program's own file.

#include <QDateTime>

#include "MergeFixture.h"
#include "exchange/JetFile.h"
#include "exchange/MergeSource.h"

namespace {

using exchange::MemoryTable;

// Whole numbers go in as 64-bit variants whatever the width of the column they stand in, so the
// typed comparisons further down rest on the merge's conversion.
QVariant n(qint64 v) { return QVariant(v); }
// Widening a float to double is exact, so 0.1f becomes the double nearest to it in Single
// precision and not 0.1. The checks below compare with static_cast<double>(0.1f) for that reason.
QVariant single(float f) { return QVariant(static_cast<double>(f)); }

// An old program's file: one job in the older layouts of Mode and Speed, with hand-entered
// and computed coefficients, and a second job whose date carries a time of day.
std::vector<MemoryTable> oldProgramFile() {
    // A variant without a value plays the empty cell.
    const QVariant none;
    // The length is given because the bytes hold zeros: without it the array would end at the
    // first one, after 3 bytes. The count is 4 bytes, 19 characters and 2 bytes, 25 together.
    const QByteArray picture("\x15\x1c\x32\x00OLE-wrapped picture\x00\xff", 25);
    std::vector<MemoryTable> t;
    // Every row must follow the order of the column names, since the cells are found by position.
    // Men, Stancia, Agregat and Type hold codes that the four tables below resolve, and the keys 7
    // and 8 tie the data rows to their jobs.
    t.push_back({"Config",
                 {"Key", "Remark", "Men", "Stancia", "Agregat", "Type", "Date", "Name1", "Visible1",
                  "Color1", "ScaleValue1", "ScaleName2", "Picture"},
                 {},
                 {{n(7), "Пуск после ремонта", n(3), n(5), n(9), n(2),
                   QDateTime(QDate(2003, 5, 14), QTime(0, 0)), "Подшипник 1", true, n(255),
                   single(0.1f), none, picture},
                  {n(8), "Балансировка", n(3), n(5), n(9), n(2),
                   QDateTime(QDate(2003, 5, 14), QTime(10, 30, 15)), "П1", false, n(65280),
                   single(7.25f), "Допуск", none}}});
    t.push_back({"Men", {"Code", "Name"}, {}, {{n(3), "Иванов"}}});
    t.push_back({"Stancia", {"Code", "Name"}, {}, {{n(5), "Рязанская ГРЭС"}}});
    t.push_back({"Agregat", {"Code", "Name"}, {}, {{n(9), "ТГ-3"}}});
    // This type carries the same picture bytes as the first job, so the test can tell that a job's
    // picture arrives and a type's does not.
    t.push_back({"Type",
                 {"Code", "Name", "L1", "L2", "Direction", "PZ", "SpicaN", "Picture"},
                 {},
                 {{n(2), "К-300-240", n(4200), n(3100), n(1), n(2), n(6), picture}}});
    // The first row keeps its angles as whole numbers beside Single amplitudes, and the second has
    // an empty pair. The third, under key 0, belongs to neither job.
    t.push_back(
        {"Vectors",
         {"N", "A1", "F1", "A2", "F2", "View", "Direction", "Key"},
         {},
         {{n(1), single(12.3f), n(45), single(0.7f), n(350), true, n(2), n(7)},
          {n(2), single(3.1f), n(90), none, none, false, n(2), n(7)},
          {n(1), single(99.9f), n(1), single(1.0f), n(2), true, n(1), n(0)}}});  // forecast scratch
    t.push_back(
        {"Mode",
         {"N", "Na", "Irg", "Qop", "Tm", "Tcv", "Tcn", "Tvl", "Tvp", "Np", "Top", "Pop", "Key"},
         {},
         {{n(1), single(300.5f), single(4.25f), single(950), single(45), single(510), single(505),
           single(480), single(482), single(120), single(540), single(240), n(7)}}});
    t.push_back({"Gruz",
                 {"N", "P", "Massa", "F", "Prim", "Key"},
                 {},
                 {{n(2), "1", n(350), n(120), none, n(7)}}});
    // Both rows share N, P, direction and key and differ in status, so the status alone decides
    // which one arrives. A1 is a plain double here, which lets the test look for the text 0.0456.
    t.push_back({"Chuv",
                 {"N", "P", "A1", "F1", "Status", "Direction", "Key"},
                 {},
                 {{n(2), "1", 0.0456, n(30), "ручной ВВОД", n(2), n(7)},
                  {n(2), "1", 0.0457, n(31), "Расчет", n(2), n(7)}}});
    // The table has no Direction column at all, which is a different case from a column with an
    // empty value.
    t.push_back(
        {"Speed",
         {"N", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "Key"},
         {},
         {{n(1), single(1.5f), single(2.5f), none, none, none, none, none, single(8.5f), n(7)}}});
    return t;
}

// Feeds tables from memory to MergeJobs, the step that works on an open source, so neither a
// source file nor the choice of a reader takes part in these merges.
class MergeSourceTest : public MergeFixture {
protected:
    // The tables are taken by value and moved into the source, so a caller passes a fresh set for
    // each merge. The target is opened and closed here. Results are read later through gDB, after
    // openTarget().
    exchange::MergeResult mergeHeld(std::vector<MemoryTable> tables) {
        auto source = exchange::MemorySource(std::move(tables));
        auto db = dao::Database::Open(dir_.dbPath());
        const exchange::MergeResult r = exchange::MergeJobs(*source, *db);
        db->Close();
        return r;
    }

    // The names of a job's specialist, station, unit and unit type.
    static QStringList namesOf(int key) {
        // The four conditions join the job to its books, so a code without a row in its book
        // yields no record at all. The empty list returned then fails the comparison with four
        // names.
        auto rs = gDB->OpenRecordset(
            "SELECT Men.Name AS M, Stancia.Name AS S, Agregat.Name AS A, Type.Name AS T "
            "FROM Config, Men, Stancia, Agregat, Type WHERE Config.Key=? AND Men.Code=Config.Men "
            "AND "
            "Stancia.Code=Config.Stancia AND Agregat.Code=Config.Agregat AND Type.Code=Config.Type",
            {key});
        if (rs->RecordCount() == 0) return {};
        return {rs->Value("M").toString(), rs->Value("S").toString(), rs->Value("A").toString(),
                rs->Value("T").toString()};
    }
};

TEST_F(MergeSourceTest, AnOldProgramsFileArrivesThroughTheReaderInterfaceInTheCurrentLayout) {
    const exchange::MergeResult r = mergeHeld(oldProgramFile());
    EXPECT_EQ(r.viewed, 2);
    EXPECT_EQ(r.added, 2);
    openTarget();
    // The jobs are looked up by description because the target gives them its own keys: 7 and 8
    // mean nothing there. The two size checks stop the test before keys[0] is read from an empty
    // vector.
    const std::vector<int> keys = keysOf("Пуск после ремонта"), others = keysOf("Балансировка");
    ASSERT_EQ(keys.size(), 1u);
    ASSERT_EQ(others.size(), 1u);
    const int first = keys[0], second = others[0];

    auto c = gDB->OpenRecordset("SELECT * FROM Config WHERE Key=?", {first});
    EXPECT_EQ(c->Value("Date").toDateTime(), QDateTime(QDate(2003, 5, 14), QTime(0, 0)));
    EXPECT_EQ(c->Value("Name1").toString(), "Подшипник 1");
    EXPECT_EQ(c->Value("Visible1").toBool(), true);
    EXPECT_EQ(c->Value("Color1").toInt(), 255);
    EXPECT_EQ(c->Value("ScaleValue1").toDouble(), static_cast<double>(0.1f))
        << "a Single keeps every bit";
    // Table 0 is Config, and column 12, counted from zero, is Picture. The data is built anew and
    // gives the same 25 bytes, zeros included.
    EXPECT_EQ(c->Value("Picture").toByteArray(), oldProgramFile()[0].value(0, 12).toByteArray());
    auto c2 = gDB->OpenRecordset("SELECT * FROM Config WHERE Key=?", {second});
    EXPECT_EQ(c2->Value("Date").toDateTime(), QDateTime(QDate(2003, 5, 14), QTime(10, 30, 15)));
    EXPECT_EQ(c2->Value("Visible1").toBool(), false);
    EXPECT_EQ(c2->Value("ScaleName2").toString(), "Допуск");
    EXPECT_EQ(namesOf(first), QStringList({"Иванов", "Рязанская ГРЭС", "ТГ-3", "К-300-240"}));

    // The type is found by name, as the code 2 belongs to the source's book and the target may
    // number it otherwise.
    auto type = gDB->OpenRecordset("SELECT * FROM Type WHERE Name=?", {"К-300-240"});
    ASSERT_EQ(type->RecordCount(), 1);
    EXPECT_EQ(type->Value("L1").toInt(), 4200);
    EXPECT_EQ(type->Value("L2").toInt(), 3100);
    EXPECT_EQ(type->Value("Direction").toInt(), 1);
    EXPECT_EQ(type->Value("PZ").toInt(), 2);
    EXPECT_EQ(type->Value("SpicaN").toInt(), 6);
    EXPECT_TRUE(dao::IsNull(type->Value("Picture"))) << "a unit type's picture stays behind";

    const QStringList vectors = rowsOf("Vectors", first);
    ASSERT_EQ(vectors.size(), 2) << "the forecast's rows under key 0 stay behind";
    EXPECT_TRUE(vectors[0].endsWith(";View=true;Direction=2")) << vectors[0].toStdString();
    EXPECT_TRUE(vectors[1].endsWith(";View=false;Direction=2")) << vectors[1].toStdString();
    // The exact comparison works because both sides are the same float widened to double;
    // comparing with 12.3 would fail.
    EXPECT_EQ(gDB->Scalar("SELECT A1 FROM Vectors WHERE Key=? AND N=1", {first}).toDouble(),
              static_cast<double>(12.3f));

    auto mode = gDB->OpenRecordset("SELECT * FROM Mode WHERE Key=?", {first});
    ASSERT_EQ(mode->RecordCount(), 1);
    // The order follows the old columns from Na to Pop, so Na=300.5 is expected in Param9 and
    // Pop=240 in Param2. These values have exact Single forms, so plain equality with the double
    // literals holds.
    const std::vector<std::pair<const char*, double>> params = {
        {"Param9", 300.5}, {"Param11", 4.25}, {"Param1", 950},  {"Param20", 45},
        {"Param21", 510},  {"Param22", 505},  {"Param23", 480}, {"Param24", 482},
        {"Param10", 120},  {"Param3", 540},   {"Param2", 240}};
    for (const auto& [field, value] : params)
        EXPECT_EQ(mode->Value(field).toDouble(), value) << field;

    EXPECT_EQ(rowsOf("Gruz", first), QStringList({"N=2;P=1;Massa=350;F=120;Prim=<Null>"}));
    const QStringList chuv = rowsOf("Chuv", first);
    ASSERT_EQ(chuv.size(), 1) << "only hand-entered coefficients, whatever the case of the status";
    EXPECT_TRUE(chuv[0].contains("A1=0.0456;F1=30;")) << chuv[0].toStdString();
    EXPECT_TRUE(chuv[0].contains("Status=Ручной ввод")) << chuv[0].toStdString();

    auto speed = gDB->OpenRecordset("SELECT * FROM Speed WHERE Key=?", {first});
    ASSERT_EQ(speed->RecordCount(), 1);
    EXPECT_EQ(speed->Value("P1").toDouble(), 1.5);
    EXPECT_EQ(speed->Value("P2").toDouble(), 2.5);
    EXPECT_EQ(speed->Value("P8").toDouble(), 8.5);
    EXPECT_EQ(speed->Value("Direction").toInt(), 1)
        << "a row without direction is shown in the first";

    // The same file again: the job at midnight is found; the one whose date has a time of
    // day never matches the day's literal, so it comes again.
    gDB->Close();
    // mergeHeld opens the same file on a connection of its own, so the one used for reading is
    // closed and dropped first.
    gDB.reset();
    EXPECT_EQ(mergeHeld(oldProgramFile()).added, 1);
}

// A real file of the old engine that is not one of this program's is refused by name.
TEST_F(MergeSourceTest, ASampleOfTheOldFormatWithoutTheProgramsTablesIsRefused) {
    for (const char* f : {"testV2000.mdb", "testV1997.mdb"}) {
        const QString path = QStringLiteral(KORVANTA_JET_SAMPLES "/") + QString::fromLatin1(f);
        const QByteArray before = bytesOf(dir_.dbPath());
        try {
            merge(path);
            // Reached when merge() returns normally. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << f << " was merged";
        } catch (const exchange::MergeRefused& e) {
            EXPECT_EQ(
                e.message(),
                "В файле нет таблицы Config: это не база данных программы.\r\n(" + path + ")");
        }
        EXPECT_EQ(bytesOf(dir_.dbPath()), before);
    }
}

}  // namespace
