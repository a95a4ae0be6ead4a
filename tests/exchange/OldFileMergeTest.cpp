// Files of this program's layout in the old engine's format (Jet 4): they merge as the
// same jobs in this program's own format do; one whose picture chain is spoilt is refused
// at once with nothing merged.

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtEndian>
#include <cstring>

#include "MergeFixture.h"
#include "dao/Statement.h"
#include "support/JetWriter.h"

namespace {

const JobHeaderRow kPusk = {"Рязанская ГРЭС", "ТГ-3", "К-300-240", "Иванов", "Пуск после ремонта"};
const JobHeaderRow kBalance = {"Каширская ГРЭС", "ТГ-4", "К-300-240", "Петров", "Балансировка"};

const QStringList kTables = {"Config", "Men",  "Stancia", "Agregat", "Type",    "Vectors",
                             "Gruz",   "Mode", "Chuv",    "Speed",   "LowFreq", "HighFreq"};

QByteArray noise(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray b(size, '\0');
    for (char& c : b) c = static_cast<char>(random.bounded(256));
    return b;
}

class OldFileMergeTest : public MergeFixture {
protected:
    // Two jobs with data; the first with a picture of five long-value pages, the second
    // with one of three; the unit type with a picture short enough for its row.
    QString makeOwnSource() {
        const QString src = makeSource("own.mdb");
        fillJob(addJobRow(kPusk, src), 3, src);
        fillJob(addJobRow(kBalance, src), 5, src);
        run(src, "UPDATE Config SET Picture=? WHERE Remark=?", {noise(20000, 1), kPusk.remark});
        run(src, "UPDATE Config SET Picture=? WHERE Remark=?", {noise(9000, 2), kBalance.remark});
        run(src, "UPDATE Type SET Picture=?", {noise(40, 3)});
        return src;
    }

    // The same file in the old format; its chains of long-value pages in `chains`.
    QString asOldFile(const QString& own, std::vector<std::vector<quint32>>* chains = nullptr) {
        const QString path = dir_.file("old.mdb");
        const auto written =
            testsupport::WriteJet4(path, testsupport::TablesOf(own, kTables),
                                   QStringLiteral(KORVANTA_JET_SAMPLES "/testV2000.mdb"));
        if (chains) *chains = written;
        return path;
    }

    // Every merged row of the program's database, keys and all, in order.
    QStringList contents() {
        auto db = dao::Database::Open(dir_.dbPath());
        QStringList out;
        for (const QString& t : kTables) {
            dao::Statement rows(*db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t));
            while (rows.Step()) {
                QStringList row = {t};
                for (int c = 0; c < rows.ColumnCount(); ++c) {
                    const QVariant v = rows.Value(c);
                    row << (dao::IsNull(v) ? QStringLiteral("<Null>")
                            : v.typeId() == QMetaType::QByteArray
                                ? QString::fromLatin1(v.toByteArray().toHex())
                                : v.toString());
                }
                out << row.join('|');
            }
        }
        db->Close();
        return out;
    }

    void freshTarget() {
        QFile::remove(dir_.dbPath());
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANTA_DELIVERED_DB), dir_.dbPath()));
        QFile::setPermissions(dir_.dbPath(), QFile::ReadOwner | QFile::WriteOwner);
    }
};

TEST_F(OldFileMergeTest, MergesAsTheSameJobsInTheProgramsOwnFormat) {
    const QString own = makeOwnSource();
    std::vector<std::vector<quint32>> chains;
    const QString old = asOldFile(own, &chains);
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0].size(), 5u);

    const exchange::MergeResult fromOld = merge(old);
    EXPECT_EQ(fromOld.added, 2);
    EXPECT_EQ(fromOld.failed, 0);
    const QStringList merged = contents();
    freshTarget();
    merge(own);
    EXPECT_EQ(merged, contents());
    openTarget();
    EXPECT_EQ(
        gDB->Scalar("SELECT Picture FROM Config WHERE Remark=?", {kPusk.remark}).toByteArray(),
        noise(20000, 1));
}

struct Spoil {
    const char* name;
    // Which chain (0 or 1) and which of its pages gets its next page named anew, and the
    // new name: a page of a chain (chain, index), or the page count plus `past` when
    // `chain` is -1.
    int chain, at, toChain, toIndex, past;
    const char* says;
};

std::ostream& operator<<(std::ostream& os, const Spoil& s) { return os << s.name; }

const Spoil kSpoils[] = {
    {"LoopsBack", 0, 4, 0, 1, 0, "замкнута"},
    {"IntoThePagePastTheEnd", 0, 2, -1, 0, 0, "за конец файла"},
    {"FarOutside", 0, 2, -1, 0, 100000, "за конец файла"},
    // The second picture's chain runs into the first's, read before it.
    {"CrossesAnotherPicture", 1, 1, 0, 3, 0, "пересекает другую"},
};

class SpoiltPicture : public OldFileMergeTest, public ::testing::WithParamInterface<Spoil> {};

TEST_P(SpoiltPicture, IsRefusedWithinASecondWithNothingMerged) {
    addJobRow(kPusk);
    std::vector<std::vector<quint32>> chains;
    const QString old = asOldFile(makeOwnSource(), &chains);
    ASSERT_EQ(chains.size(), 2u);
    QByteArray bytes = bytesOf(old);
    const Spoil& s = GetParam();
    const quint32 page = chains[static_cast<size_t>(s.chain)][static_cast<size_t>(s.at)];
    const quint32 pages = static_cast<quint32>(bytes.size() / testsupport::kJetPageSize);
    const quint32 to = s.toChain < 0
                           ? pages + static_cast<quint32>(s.past)
                           : chains[static_cast<size_t>(s.toChain)][static_cast<size_t>(s.toIndex)];
    // The page's one row starts where its first row offset says; the row's first four
    // bytes name the next page and row.
    const qsizetype base = static_cast<qsizetype>(page) * testsupport::kJetPageSize;
    const quint16 rowStart = qFromLittleEndian<quint16>(bytes.constData() + base + 14);
    const quint32 pointer = qToLittleEndian(to << 8);
    std::memcpy(bytes.data() + base + rowStart, &pointer, 4);
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    const QByteArray target = bytesOf(dir_.dbPath());
    QElapsedTimer clock;
    clock.start();
    QString message;
    try {
        merge(old);
    } catch (const exchange::MergeRefused& e) {
        message = e.message();
    }
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(message.contains("повреждён")) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(s.says))) << message.toStdString();
    EXPECT_EQ(bytesOf(dir_.dbPath()), target);
}

INSTANTIATE_TEST_SUITE_P(Chains, SpoiltPicture, ::testing::ValuesIn(kSpoils),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
