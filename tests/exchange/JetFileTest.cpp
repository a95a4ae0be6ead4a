// The reader of the old engine's files against the sample files beside this test, with
// mdb-export (of the same library's tools) as the judge of what each table holds.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <cmath>

#include "exchange/JetFile.h"

namespace {

using exchange::MemoryTable;

QString sample(const QString& name) { return QStringLiteral(KORVANTA_JET_SAMPLES "/") + name; }

// Marks no text of the samples holds (some hold every character below 0x20).
const QString kNull = QStringLiteral("<NULL>");
const QString kColumnEnd = QStringLiteral("<|>");
const QString kRowEnd = QStringLiteral("<||>");

// Rows of cells as mdb-export writes them: header first, Null as kNull, dates in full.
std::vector<QStringList> exported(const QString& file, const QString& table) {
    QProcess p;
    p.start(QStringLiteral("mdb-export"),
            {"-d", kColumnEnd, "-R", kRowEnd, "-Q", "-0", kNull, "-b", "hex", "-D",
             "%Y-%m-%d %H:%M:%S", "-T", "%Y-%m-%d %H:%M:%S", file, table});
    EXPECT_TRUE(p.waitForFinished(60000));
    std::vector<QStringList> rows;
    for (const QString& line :
         QString::fromUtf8(p.readAllStandardOutput()).split(kRowEnd, Qt::SkipEmptyParts))
        rows.push_back(line.split(kColumnEnd));
    return rows;
}

// Whether a value read is the one mdb-export printed.
bool same(const QVariant& v, const QString& text) {
    if (!v.isValid()) return text == kNull;
    switch (v.typeId()) {
        case QMetaType::Bool:
            return text == (v.toBool() ? "1" : "0");
        case QMetaType::QByteArray:
            return v.toByteArray().toHex().compare(text.toLatin1(), Qt::CaseInsensitive) == 0;
        case QMetaType::QDateTime:
            // libmdb gives no date before 30 December 1899 (it prints day 0 of 1900); the
            // reader counts those days back, as the old engine does.
            if (text == "1900-01-00 00:00:00")
                return v.toDateTime() < QDateTime(QDate(1899, 12, 30), QTime(0, 0));
            return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss") == text;
        case QMetaType::LongLong:
            return QString::number(v.toLongLong()) == text;
        case QMetaType::Double: {
            const double d = v.toDouble();
            // Singles print with 8 digits, doubles with 16, currency with four decimals.
            return QString::asprintf("%.8g", d) == text || QString::asprintf("%.16g", d) == text ||
                   text.toDouble() == d;
        }
        default:
            // mdb-export writes a replication id in hex as well.
            return v.toString() == text ||
                   (v.toString().startsWith('{') && v.toString().toLatin1().toHex().compare(
                                                        text.toLatin1(), Qt::CaseInsensitive) == 0);
    }
}

bool haveMdbExport() { return !QStandardPaths::findExecutable("mdb-export").isEmpty(); }

struct Seen {
    int nulls = 0, dates = 0, bytes = 0, bools = 0, texts = 0, numbers = 0;
};

void compareWithExport(const QString& file, Seen& seen) {
    const std::vector<MemoryTable> tables = exchange::ReadJetTables(sample(file));
    ASSERT_FALSE(tables.empty()) << file.toStdString();
    for (const MemoryTable& t : tables) {
        SCOPED_TRACE((file + " " + t.name).toStdString());
        const std::vector<QStringList> rows = exported(sample(file), t.name);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], t.columns);
        ASSERT_EQ(rows.size(), t.rowCount() + 1);
        for (size_t r = 0; r < t.rowCount(); ++r) {
            ASSERT_EQ(rows[r + 1].size(), t.columns.size()) << "row " << r;
            for (qsizetype c = 0; c < t.columns.size(); ++c) {
                const QVariant v = t.value(r, static_cast<int>(c));
                EXPECT_TRUE(same(v, rows[r + 1][c]))
                    << "row " << r << " column " << t.columns[c].toStdString() << ": read "
                    << v.toString().toStdString() << ", exported " << rows[r + 1][c].toStdString();
                if (!v.isValid())
                    ++seen.nulls;
                else if (v.typeId() == QMetaType::QDateTime)
                    ++seen.dates;
                else if (v.typeId() == QMetaType::QByteArray)
                    ++seen.bytes;
                else if (v.typeId() == QMetaType::Bool)
                    ++seen.bools;
                else if (v.typeId() == QMetaType::QString)
                    ++seen.texts;
                else
                    ++seen.numbers;
            }
        }
    }
}

const MemoryTable& tableOf(const std::vector<MemoryTable>& tables, const QString& name) {
    for (const MemoryTable& t : tables)
        if (t.name == name) return t;
    static const MemoryTable none;
    ADD_FAILURE() << "no table " << name.toStdString();
    return none;
}

TEST(JetFile, EveryTableOfTheSamplesReadsAsMdbExportGivesIt) {
    if (!haveMdbExport()) GTEST_SKIP() << "mdb-export (Debian package mdbtools) is not installed";
    Seen seen;
    for (const char* f : {"testV2000.mdb", "testV1997.mdb", "test2V2000.mdb",
                          "testUnicodeCompV2003.mdb", "testIndexCodesV1997.mdb"})
        compareWithExport(QString::fromLatin1(f), seen);
    // The samples hold every kind of value the merge meets.
    EXPECT_GT(seen.nulls, 0);
    EXPECT_GT(seen.dates, 0);
    EXPECT_GT(seen.bytes, 0);
    EXPECT_GT(seen.bools, 0);
    EXPECT_GT(seen.texts, 0);
    EXPECT_GT(seen.numbers, 0);
}

// Jet 4 and Jet 3 hold the same table; each value arrives with its own type.
TEST(JetFile, ValuesArriveTypedInBothFormats) {
    for (const char* f : {"testV2000.mdb", "testV1997.mdb"}) {
        SCOPED_TRACE(f);
        const auto tables = exchange::ReadJetTables(sample(QString::fromLatin1(f)), {"Table1"});
        ASSERT_EQ(tables.size(), 1u);
        const MemoryTable& t = tables[0];
        ASSERT_EQ(t.columns, QStringList({"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
        std::vector<QVariant> r;
        for (size_t i = 0; i < t.rowCount(); ++i)
            if (t.value(i, 0).toString() == "abcdefg") r = t.row(i);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r[1], QVariant("hijklmnop"));
        EXPECT_EQ(r[2], QVariant(qint64(2)));                                   // Byte
        EXPECT_EQ(r[3], QVariant(qint64(222)));                                 // Integer
        EXPECT_EQ(r[4], QVariant(qint64(333333333)));                           // Long
        EXPECT_EQ(r[5], QVariant(444.555));                                     // Double
        EXPECT_EQ(r[6], QVariant(QDateTime(QDate(1974, 9, 21), QTime(0, 0))));  // Date/Time
        EXPECT_EQ(r[7], QVariant(3.5));                                         // Currency
        EXPECT_EQ(r[8], QVariant(true));                                        // Yes/No
    }
}

TEST(JetFile, CompressedUnicodeTextKeepsCyrillicAndEveryOtherScript) {
    const auto tables = exchange::ReadJetTables(sample("testUnicodeCompV2003.mdb"));
    const MemoryTable& t = tableOf(tables, "Table");
    QStringList texts;
    for (size_t r = 0; r < t.rowCount(); ++r) texts << t.value(r, 1).toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Мир")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ääkkösiä")));
    EXPECT_TRUE(texts.contains(QStringLiteral("漢字仮名交じり文")));
}

// A Single is a float in the file: it arrives as exactly that float (mdb-export's eight
// digits name it), never widened from its printed text.
TEST(JetFile, SinglesArriveBitForBit) {
    if (!haveMdbExport()) GTEST_SKIP() << "mdb-export (Debian package mdbtools) is not installed";
    const QString file = sample("testIndexCodesV1997.mdb");
    int singles = 0;
    for (const MemoryTable& t : exchange::ReadJetTables(file)) {
        for (qsizetype c = 0; c < t.columns.size(); ++c) {
            if (t.types[static_cast<size_t>(c)] != dao::FieldType::Single) continue;
            const std::vector<QStringList> rows = exported(file, t.name);
            ASSERT_EQ(rows.size(), t.rowCount() + 1);
            for (size_t r = 0; r < t.rowCount(); ++r) {
                const QVariant v = t.value(r, static_cast<int>(c));
                if (!v.isValid()) continue;
                const double d = v.toDouble();
                const float f = static_cast<float>(d);
                EXPECT_EQ(static_cast<double>(f), d);
                EXPECT_EQ(QString::asprintf("%.8g", f), rows[r + 1][c]);
                ++singles;
            }
        }
    }
    EXPECT_GT(singles, 0);
}

// libmdb may loop for a very long time on a damaged file (a spoilt property list in the
// catalogue does it, now and then, as the garbage lies): the reading is given up after
// its time and the file refused as damaged. Here a sound file is given no time at all.
TEST(JetFile, AReadingThatOverrunsItsTimeIsGivenUpAsDamaged) {
    QElapsedTimer clock;
    clock.start();
    try {
        exchange::ReadJetTables(sample("testV2000.mdb"), {}, std::chrono::milliseconds(1));
        ADD_FAILURE() << "read";
    } catch (const dao::Error& e) {
        EXPECT_TRUE(e.message().contains("повреждён")) << e.message().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 5000);
    // The reader given up leaves nothing behind: the next reading goes as ever.
    EXPECT_EQ(exchange::ReadJetTables(sample("testV2000.mdb"), {"Table1"}).size(), 1u);
}

// A long value's chain spoilt in the sample of the old engine's own making: the table's
// 22,970-byte OLE value runs through pages 53 to 58, one row each, every row naming the
// next; the same row's memo lies whole in row 0 of page 59 (the row itself on page 60).
struct SpoiltChain {
    const char* name;
    qsizetype at;   // of a four-byte page-and-row pointer
    quint32 to;     // what it is made to name
    const char* says;
};

std::ostream& operator<<(std::ostream& os, const SpoiltChain& c) { return os << c.name; }

const SpoiltChain kSpoiltChains[] = {
    // The fifth piece names the first again: read as libmdb reads it, for ever.
    {"LoopsBackToItsStart", 57 * 4096 + 20, 53 << 8, "замкнута"},
    {"RunsIntoThePagePastTheEnd", 55 * 4096 + 20, 64 << 8, "за конец файла"},
    {"RunsFarOutsideTheFile", 55 * 4096 + 20, 0xfffff0u << 8, "за конец файла"},
    // The memo of the row is made to lie where the chain's third piece lies.
    {"CrossesAnotherValue", 60 * 4096 + 3906 + 4, 55 << 8, "пересекает другую"},
    {"NamesARowThePageLacks", 55 * 4096 + 20, (56 << 8) | 7, "не на строку данных"},
};

class SpoiltChainTest : public ::testing::TestWithParam<SpoiltChain> {};

TEST_P(SpoiltChainTest, TheFileIsRefusedAsDamagedWithinASecond) {
    QTemporaryDir dir;
    QFile in(sample("test2V2000.mdb"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    ASSERT_EQ(bytes.size(), 64 * 4096);
    const SpoiltChain& c = GetParam();
    const quint32 to = qToLittleEndian(c.to);
    std::memcpy(bytes.data() + c.at, &to, 4);
    const QString path = dir.filePath("spoilt.mdb");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    QElapsedTimer clock;
    clock.start();
    try {
        exchange::ReadJetTables(path);
        ADD_FAILURE() << "read";
    } catch (const dao::Error& e) {
        EXPECT_TRUE(e.message().contains("повреждён")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Chains, SpoiltChainTest, ::testing::ValuesIn(kSpoiltChains),
                         [](const auto& info) { return std::string(info.param.name); });

// The sound sample's long values arrive whole: the chain of six pages and the single row.
TEST(JetFile, LongValuesArriveWhole) {
    const auto tables = exchange::ReadJetTables(sample("test2V2000.mdb"));
    const MemoryTable& t = tableOf(tables, "MSP_PROJECTS");
    ASSERT_EQ(t.rowCount(), 1u);
    std::vector<qsizetype> sizes;
    for (const QVariant& v : t.row(0))
        sizes.push_back(v.typeId() == QMetaType::QByteArray ? v.toByteArray().size() : v.toString().size());
    // The picture-like OLE value of six pages; the memo of one row, two bytes a character.
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 22970), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 696 / 2), sizes.end());
}

}  // namespace
