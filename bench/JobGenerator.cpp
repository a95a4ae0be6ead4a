/*
 * Fills a copy of the delivered database with seeded pseudo-random jobs and caches the result by
 * size. MakeJobsFile calls FillJobs when no cached file exists; FillJobs opens one transaction and
 * has a Generator write the reference books first, then the jobs in date order. The jobs refer to
 * book rows by computed position, so the two steps depend on each other's order. One random engine
 * feeds every draw, so adding or moving a draw changes all the data after it.
 */
#include "JobGenerator.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <array>
#include <random>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

// A change to these changes the generated files, so the version in MakeJobsFile's cache name must
// change too.
constexpr int kRuns = 30;
constexpr int kPoints = 8;
constexpr int kDirections = 2;
constexpr int kWeights = 4;
// kTypes may not exceed the length of kTypeNames, which books() indexes without wrapping; stations
// and surnames do wrap.
constexpr int kStations = 40, kUnitsPerStation = 4, kTypes = 20, kMen = 30;
// Every so many jobs a carrier of hand-entered coefficients, which the list leaves out.
constexpr int kCarrierEvery = 250;

const std::array<const char*, 20> kCities = {
    "Рязанская",   "Костромская", "Конаковская", "Каширская",  "Шатурская",
    "Сургутская",  "Рефтинская",  "Троицкая",    "Ириклинская", "Киришская",
    "Ставропольская", "Новочеркасская", "Пермская", "Заинская", "Черепетская",
    "Верхнетагильская", "Яйвинская", "Нижневартовская", "Череповецкая", "Харанорская"};
const std::array<const char*, 20> kTypeNames = {
    "К-300-240", "К-200-130", "К-800-240", "К-500-240", "Т-100-130", "Т-250-240", "ПТ-60-130",
    "ПТ-80-130", "Р-50-130",  "К-160-130", "К-210-130", "Т-175-130", "Т-110-130", "ПТ-135-130",
    "К-1200-240", "К-100-90", "Т-50-130", "Р-100-130", "К-330-240", "Т-185-130"};
const std::array<const char*, 10> kSurnames = {"Иванов",  "Петров",  "Сидоров", "Кузнецов", "Смирнов",
                                               "Васильев", "Попов",  "Соколов", "Морозов",  "Волков"};
const std::array<const char*, 6> kRegimes = {"Холостой ход", "Набор нагрузки", "Номинальная нагрузка",
                                             "Разгрузка",    "Выбег",          "Пробный груз"};

// A prepared INSERT of the named columns; values are bound in that order.
class Insert {
public:
    // Columns N and P of Gruz give "INSERT INTO Gruz ([N], [P]) VALUES (?, ?)". The statement
    // refers to the connection, which must outlive it.
    Insert(SQLite::Database& db, const std::string& table, const std::vector<std::string>& cols) {
        std::string names, marks;
        for (const std::string& c : cols) {
            names += (names.empty() ? "[" : ", [") + c + "]";
            marks += marks.empty() ? "?" : ", ?";
        }
        st_ = std::make_unique<SQLite::Statement>(db, "INSERT INTO " + table + " (" + names + ") VALUES (" +
                                                          marks + ")");
    }
    Insert& operator<<(int v) {
        // SQLite numbers parameters from 1, hence the increment before use.
        st_->bind(++at_, v);
        return *this;
    }
    Insert& operator<<(double v) {
        st_->bind(++at_, v);
        return *this;
    }
    Insert& operator<<(const std::string& v) {
        st_->bind(++at_, v);
        return *this;
    }
    void exec() {
        st_->exec();
        // A reset keeps the old bindings, so a row that binds too few values would silently repeat
        // the previous row's. Each row has to supply every column.
        st_->reset();
        at_ = 0;
    }

private:
    std::unique_ptr<SQLite::Statement> st_;
    int at_ = 0;
};

// The number varies slowest: stems A and F with count 2 give A1, F1, A2, F2, the order in which
// job() binds a point's pair.
std::vector<std::string> numbered(std::initializer_list<const char*> stems, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i)
        for (const char* s : stems) out.push_back(s + std::to_string(i));
    return out;
}

std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& middle,
                              std::initializer_list<const char*> tail) {
    head.insert(head.end(), middle.begin(), middle.end());
    for (const char* t : tail) head.emplace_back(t);
    return head;
}

// The column lists in the constructor and the << chains in job() and coefficients() must agree in
// order and count; nothing checks the names against the values.
class Generator {
public:
    Generator(SQLite::Database& db, unsigned seed)
        : db_(db),
          rng_(seed),
          config_(db, "Config",
                  with({"Remark", "Men", "Stancia", "Agregat", "Type", "Date"}, numbered({"Name"}, kPoints),
                       {"ScaleName1", "ScaleColor1", "ScaleWidth1", "ScaleStyle1", "ScaleValue1", "ScaleView1"})),
          vectors_(db, "Vectors", with({"N"}, numbered({"A", "F"}, kPoints), {"View", "Direction", "Key"})),
          mode_(db, "Mode", with({"N"}, numbered({"Param"}, 26), {"Time", "Mode", "Key"})),
          speed_(db, "Speed", with({"N"}, numbered({"P"}, kPoints), {"Direction", "Key"})),
          low_(db, "LowFreq", with({"N"}, numbered({"P"}, kPoints), {"Direction", "Key"})),
          high_(db, "HighFreq", with({"N"}, numbered({"P"}, kPoints), {"Direction", "Key"})),
          gruz_(db, "Gruz", {"N", "P", "Massa", "F", "Prim", "Key"}),
          chuv_(db, "Chuv", with({"N", "P"}, numbered({"A", "F"}, kPoints), {"Status", "Direction", "Key"})) {}

    void books() {
        Insert stancia(db_, "Stancia", {"Name"}), agregat(db_, "Agregat", {"Name"}), type(db_, "Type", {"Name"}),
            men(db_, "Men", {"Name"});
        for (int s = 0; s < kStations; ++s) {
            // Twenty cities under two suffixes give 40 distinct station names.
            stancia << (std::string(kCities[s % kCities.size()]) + (s < 20 ? " ГРЭС" : " ТЭЦ"));
            stancia.exec();
            // Unit names repeat from station to station, as they do in the field.
            for (int u = 1; u <= kUnitsPerStation; ++u) {
                // The numbers run 1–4, 3–6 or 5–8 depending on the station, so neighbouring ranges
                // overlap.
                agregat << ("ТГ-" + std::to_string(u + (s % 3) * 2));
                agregat.exec();
            }
        }
        for (int t = 0; t < kTypes; ++t) {
            type << std::string(kTypeNames[t]);
            type.exec();
        }
        for (int m = 0; m < kMen; ++m) {
            // Ten surnames with the initials A, B and C make the 30 names distinct.
            men << (std::string(kSurnames[m % kSurnames.size()]) + " " + static_cast<char>('A' + m / 10) + ".");
            men.exec();
        }
    }

    void job(int j, const QDateTime& when) {
        const int station = pick(1, kStations);
        // Relies on books() writing four units per station in station order, with codes counted
        // from 1: station 3 owns units 9 to 12.
        const int unit = (station - 1) * kUnitsPerStation + pick(1, kUnitsPerStation);
        const bool carrier = j % kCarrierEvery == 0;
        // The type follows from the unit, so a unit keeps its type from job to job; unit 19 gets
        // type 20, unit 20 type 1.
        config_ << (carrier ? std::string("Ручной ввод КБЧ") : "Балансировка, пуск " + std::to_string(j))
                << pick(1, kMen) << station << unit << 1 + unit % kTypes
                << when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        static const std::array<const char*, 8> points = {"1В", "1П", "2В", "2П", "3В", "3П", "4В", "4П"};
        for (const char* p : points) config_ << std::string(p);
        config_ << std::string("Допуск") << 255 << 1 << 1 << 30.0 << 1;
        config_.exec();
        // Must be read before the next insert, which would replace the last row id.
        const int key = static_cast<int>(db_.getLastInsertRowid());
        // A carrier gets a single coefficient row in direction 1 and no runs, regimes or weights.
        if (carrier) {
            coefficients(key, 1, 1);
            return;
        }
        for (int d = 1; d <= kDirections; ++d) {
            for (int n = 1; n <= kRuns; ++n) {
                vectors_ << n;
                for (int p = 0; p < kPoints; ++p) vectors_ << single(5, 120) << pick(0, 359);
                // Of the 30 runs, run 29 alone gets View 0.
                vectors_ << (n % 29 == 0 ? 0 : 1) << d << key;
                vectors_.exec();
                // The three tables share one column layout, so one loop serves them.
                for (Insert* t : {&speed_, &low_, &high_}) {
                    *t << n;
                    for (int p = 0; p < kPoints; ++p) *t << single(0.5, 12);
                    *t << d << key;
                    t->exec();
                }
            }
            coefficients(key, d, 3);
        }
        for (int n = 1; n <= kRuns; ++n) {
            mode_ << n;
            // Parameter p is drawn from 10p to 10p + 50, so parameter 3 lies between 30 and 80.
            for (int p = 1; p <= 26; ++p) mode_ << single(p * 10.0, p * 10.0 + 50);
            // Regime rows are 15 minutes apart; the thirtieth falls seven and a half hours after
            // the job's date.
            mode_ << when.addSecs(n * 900).toString(QStringLiteral("dd.MM.yyyy HH:mm")).toStdString()
                  << std::string(kRegimes[n % kRegimes.size()]) << key;
            mode_.exec();
        }
        for (int w = 0; w < kWeights; ++w) {
            // Weights go to steps 2, 5, 8 and 11, with P from 1 to 4.
            gruz_ << 2 + w * 3 << std::to_string(1 + w % 4) << pick(50, 900) << pick(0, 359)
                  << std::string("пробный груз") << key;
            gruz_.exec();
        }
    }

private:
    // The standard leaves the distributions' algorithm to the library, so a seed repeats its data
    // on the same standard library, not necessarily on another.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double single(double lo, double hi) {
        // Rounded through float, so the stored number has single precision.
        return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng_));
    }

    // Rows take steps 2, 5 and 8 with P 1, 2 and 3, matching the first three weights that job()
    // writes.
    void coefficients(int key, int direction, int rows) {
        for (int r = 0; r < rows; ++r) {
            chuv_ << 2 + r * 3 << std::to_string(1 + r % 4);
            for (int p = 0; p < kPoints; ++p) chuv_ << single(0.01, 2.0) << pick(0, 359);
            chuv_ << std::string(rows == 1 ? "Ручной ввод" : "Расчет") << direction << key;
            chuv_.exec();
        }
    }

    SQLite::Database& db_;
    std::mt19937 rng_;
    Insert config_, vectors_, mode_, speed_, low_, high_, gruz_, chuv_;
};

}  // namespace

void FillJobs(const QString& path, int jobs, unsigned seed) {
    // Opened without the create flag, so a missing file throws and no empty database appears.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Transaction t(db);
    // Declared after the connection, so its statements are finalized before the connection closes.
    // If a job throws, the uncommitted transaction rolls back.
    Generator g(db, seed);
    g.books();
    // Jobs in the order they were measured, a few days apart.
    QDateTime when(QDate(2001, 3, 12), QTime(9, 30));
    for (int j = 1; j <= jobs; ++j) {
        // The gap runs from 5 to 74 hours and is never zero, so dates strictly increase; job 1
        // comes 6 hours after the starting moment.
        when = when.addSecs(3600 * (5 + j % 70));
        g.job(j, when);
    }
    t.commit();
}

void MakeJobsFile(const QString& path, int jobs) {
    const QString cacheDir = QDir::tempPath() + QStringLiteral("/korvanta-bench");
    QDir().mkpath(cacheDir);
    // The generator's version is part of the name: a changed generator makes new files.
    const QString cached = QStringLiteral("%1/jobs-v1-%2.mdb").arg(cacheDir).arg(jobs);
    if (!QFile::exists(cached)) {
        // The file is filled under a temporary name and renamed when complete, so an interrupted
        // run leaves no half-filled file under the cached name. A leftover part is removed first
        // because QFile::copy does not overwrite.
        const QString part = cached + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(QStringLiteral(KORVANTA_DELIVERED_DB), part))
            throw std::runtime_error("cannot copy the delivered database");
        // The copy takes over the source's permissions, which may be read-only.
        QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
        FillJobs(part, jobs);
        QFile::rename(part, cached);
    }
    QFile::remove(path);
    if (!QFile::copy(cached, path)) throw std::runtime_error("cannot copy the generated database");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

int LastJobKey(const QString& path) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    // The excluded remark must stay the same text as job() writes for carriers. With 250 jobs the
    // last is a carrier, so the key of job 249 is returned. With no matching row, max gives NULL,
    // which reads as 0.
    return db.execAndGet("SELECT max(Key) FROM Config WHERE Remark<>'Ручной ввод КБЧ'").getInt();
}

}  // namespace bench
