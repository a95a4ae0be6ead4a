#include "calc/Prognoz.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <array>
#include <map>
#include <optional>

#include "calc/FieldNumbers.h"
#include "calc/Increments.h"
#include "calc/PolarState.h"
#include "calc/Sensitivity.h"
#include "calc/VectorMath.h"
#include "dao/Database.h"
#include "dao/Recordset.h"
#include "dao/Statement.h"
#include "dao/Vb.h"
#include "state/Follow.h"
#include "state/State.h"

namespace calc {

namespace {

const QString kPseudoPlane = QStringLiteral("-");
constexpr int kPseudoMass = 1000;

// One step from a run row to the next: the run number of the later row, the scratch
// weight row that drives it, and the response of each point per 1000 g.
struct Step {
    int n = 0;
    int64_t gruzRow = 0;
    int mass = 0;  // as at the start: used should the scratch row go missing
    int angle = 0;
    std::array<double, 9> ka{};
    std::array<int, 9> kf{};
};

// What the forecast keeps between slider steps. The steps remember their scratch
// rows by row id, so neither the order of equal run numbers nor a plane name
// decides which row a step reads.
struct Model {
    bool running = false;
    int direction = 0;  // the scratch rows' direction, whatever is chosen meanwhile
    int64_t startRow = 0;
    std::array<float, 9> a{};
    std::array<int, 9> f{};
    std::vector<Step> steps;
    std::vector<PrognozWeight> weights;
    std::vector<int64_t> weightRows;
};

Model& model() {
    static Model m;
    return m;
}

QString fieldName(const char* prefix, int i) {
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
}

void deleteScratchRows(dao::Database& db) {
    db.Execute(QStringLiteral("DELETE * FROM Chuv WHERE Key=0"));
    db.Execute(QStringLiteral("DELETE * FROM Gruz WHERE Key=0"));
    db.Execute(QStringLiteral("DELETE * FROM Vectors WHERE Key=0"));
}

int64_t insertGruz(dao::Database& db, const QVariant& n, const QVariant& plane, int mass, int angle,
                   const QVariant& prim) {
    db.Execute(
        QStringLiteral("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (?, ?, ?, ?, ?, 0)"),
        {n, plane, mass, angle, prim});
    return db.raw().getLastInsertRowid();
}

// The coefficients of one step: run `before` to run `after`, per 1000 g of `mass`,
// turned back by `angle`. A point that did not change keeps 0.
void accountStep(Step& s, const RunVectors& before, const RunVectors& after) {
    for (int i = 1; i <= 8; ++i) {
        DiffVector(before.r[i].x, before.r[i].y, after.r[i].x, after.r[i].y, 1.0);
        if (gPolarA > 0.0f) {
            s.ka[i] = static_cast<double>(gPolarA) * 1000 / s.mass;
            int f = gPolarF - s.angle;
            if (f < 0) f += 360;
            s.kf[i] = f;
        }
    }
}

// A row of the current direction under the scratch key.
void insertScratchRow(dao::Database& db, const QString& table, QStringList fields,
                      dao::Params values) {
    fields << QStringLiteral("Direction") << QStringLiteral("Key");
    values.push_back(gDirection);
    values.push_back(0);
    QStringList marks;
    for (qsizetype i = 0; i < fields.size(); ++i) marks << QStringLiteral("?");
    db.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, fields.join(u','), marks.join(u',')),
               values);
}

// The row shows the step's coefficients as every coefficient is shown; the step
// itself keeps them as computed, so the predicted runs do not move by a rounding.
void insertChuv(dao::Database& db, const Step& s, const QVariant& plane, const QString& status) {
    QStringList fields = {QStringLiteral("N"), QStringLiteral("P")};
    dao::Params values = {s.n, plane};
    for (int i = 1; i <= 8; ++i) {
        const Coefficient c = NormalCoefficient(s.ka[i], s.kf[i]);
        fields << fieldName("A", i) << fieldName("F", i);
        values.push_back(c.a);
        values.push_back(c.f);
    }
    fields << QStringLiteral("Status");
    values.push_back(status);
    insertScratchRow(db, QStringLiteral("Chuv"), fields, values);
}

// Copies the first run row as the start run and keeps its vectors.
void insertStartRun(dao::Database& db, const dao::Recordset& vectors, Model& m) {
    std::unique_ptr<dao::Recordset> first = vectors.Clone();
    first->MoveFirst();
    QStringList fields = {QStringLiteral("N")};
    dao::Params values = {first->Value("N")};
    for (int i = 1; i <= 8; ++i) {
        const QVariant a = first->Value(fieldName("A", i)), f = first->Value(fieldName("F", i));
        fields << fieldName("A", i) << fieldName("F", i);
        values.push_back(a);
        values.push_back(f);
        m.a[i] = static_cast<float>(numberOrZero(a));
        m.f[i] = wholeNumber(f).value_or(0);
    }
    fields << QStringLiteral("View");
    values.push_back(first->Value("View"));
    insertScratchRow(db, QStringLiteral("Vectors"), fields, values);
    m.startRow = db.raw().getLastInsertRowid();
}

// Mass and angle of every scratch weight row, by row id.
std::map<int64_t, std::pair<int, int>> scratchWeights(dao::Database& db) {
    std::map<int64_t, std::pair<int, int>> w;
    dao::Statement st(db, "SELECT rowid, Massa, F FROM Gruz WHERE Key=0");
    while (st.Step()) {
        const auto value = [&st](int col) {
            const QVariant c = st.Value(col);
            return dao::IsNull(c) ? 0 : wholeNumber(c.toDouble()).value_or(0);
        };
        w[st.Value(0).toLongLong()] = {value(1), value(2)};
    }
    return w;
}

// Replaces the predicted runs: from the start run, each step adds the response of its
// weight as it is now. The caller holds the transaction.
void writePrediction(dao::Database& db, const Model& m) {
    const auto weights = scratchWeights(db);
    // The predicted runs as they lie, in the order they were written.
    struct Lying {
        int64_t row;
        QVariant n;
        bool view;
    };
    std::vector<Lying> lying;
    {
        dao::Statement rows(db, "SELECT rowid, N, View FROM Vectors WHERE Key=0 AND rowid<>? ORDER BY rowid");
        rows.Reset({static_cast<qint64>(m.startRow)});
        while (rows.Step()) lying.push_back({rows.Value(0).toLongLong(), rows.Value(1), rows.Value(2).toInt() != 0});
    }
    struct Run {
        std::array<float, 9> a{};
        std::array<int, 9> f{};
    };
    std::vector<Run> runs;
    runs.reserve(m.steps.size());
    std::array<float, 9> a = m.a;
    std::array<int, 9> f = m.f;
    for (const Step& s : m.steps) {
        const auto it = weights.find(s.gruzRow);
        const int mass = it != weights.end() ? it->second.first : s.mass;
        const int angle = it != weights.end() ? it->second.second : s.angle;
        for (int i = 1; i <= 8; ++i) {
            const Rect from = toRect(a[i], f[i]);
            const Rect response = toRect(mass * s.ka[i] / 1000, s.kf[i] + angle);
            // The origin as first point gives the vector's own phase back.
            DiffVector(0.0, 0.0, from.x + response.x, from.y + response.y, 1.0);
            a[i] = gPolarA;
            f[i] = gPolarF;
        }
        runs.push_back({a, f});
    }
    // A slider step finds the runs it wrote the last time: their vectors are written
    // where they lie, and the rows, their places and what follows them stay.
    bool same = lying.size() == m.steps.size();
    for (size_t k = 0; same && k < lying.size(); ++k)
        same = !dao::IsNull(lying[k].n) && lying[k].n.toLongLong() == m.steps[k].n;
    // Writes go through the engine layer: a full disk is told in Russian, and nothing
    // is written once the engine has given up the transaction.
    if (same) {
        dao::Statement put(db,
                           "UPDATE Vectors SET A1=?, F1=?, A2=?, F2=?, A3=?, F3=?, A4=?, F4=?, A5=?, F5=?, "
                           "A6=?, F6=?, A7=?, F7=?, A8=?, F8=?, Direction=? WHERE rowid=?");
        for (size_t k = 0; k < runs.size(); ++k) {
            for (int i = 1; i <= 8; ++i) {
                put.Bind(2 * i - 1, static_cast<double>(runs[k].a[i]));
                put.Bind(2 * i, runs[k].f[i]);
            }
            put.Bind(17, m.direction);
            put.Bind(18, static_cast<qint64>(lying[k].row));
            put.Exec();
        }
        return;
    }
    // A predicted run the user switched off in the regimes list stays off when the
    // prediction is written again (the list asks for it right after the switch).
    std::map<int, bool> shown;
    for (const Lying& l : lying)
        if (!dao::IsNull(l.n)) shown[static_cast<int>(l.n.toLongLong())] = l.view;
    dao::Statement drop(db, "DELETE FROM Vectors WHERE Key=0 AND rowid<>?");
    drop.Bind(1, static_cast<qint64>(m.startRow));
    drop.Exec();
    dao::Statement add(
        db,
        "INSERT INTO Vectors (N, A1, F1, A2, F2, A3, F3, A4, F4, A5, F5, A6, F6, A7, "
        "F7, A8, F8, View, Direction, Key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, 0)");
    for (size_t k = 0; k < runs.size(); ++k) {
        const Step& s = m.steps[k];
        add.Bind(1, s.n);
        for (int i = 1; i <= 8; ++i) {
            add.Bind(2 * i, static_cast<double>(runs[k].a[i]));
            add.Bind(2 * i + 1, runs[k].f[i]);
        }
        const auto view = shown.find(s.n);
        add.Bind(18, view == shown.end() || view->second ? 1 : 0);
        add.Bind(19, m.direction);
        add.Exec();
    }
}

// What a new prediction changes is announced: a slider step changes weights and
// predicted runs only, the step coefficients that the sensitivity table shows stay as
// the forecast made them; the diagram keeps its scale while the weights move.
enum class Refresh { All, SliderStep };

void afterPrediction(Refresh what) {
    if (rsVectors) rsVectors->Requery();
    frame::Announce(what == Refresh::All ? frame::Cause::Forecast : frame::Cause::ForecastStep);
}

}  // namespace

void ClearPrognoz() {
    model() = Model{};
    if (!gDB) return;
    dao::Database::Transaction t(*gDB);
    deleteScratchRows(*gDB);
    t.commit();
}

void ReopenRecordsets() {
    if (!gDB) return;
    rsVectors = gDB->OpenRecordset(
        QStringLiteral("Select * From Vectors WHERE Key=%1 AND Direction=%2 Order By N")
            .arg(gKey)
            .arg(gDirection));
    rsGruz =
        gDB->OpenRecordset(QStringLiteral("Select * From Gruz WHERE Key=%1 Order By N").arg(gKey));
    rsChuv = gDB->OpenRecordset(
        QStringLiteral("Select * From Chuv WHERE Key=%1 AND Direction=%2 Order By N")
            .arg(gKey)
            .arg(gDirection));
}

void InitPrognoz() {
    if (!gDB || !rsVectors || !rsGruz || model().running) return;
    rsGruz->Requery();
    rsVectors->Requery();
    if (rsGruz->RecordCount() == 0 || rsVectors->RecordCount() < 2) return;

    dao::Database& db = *gDB;
    Model m;
    std::vector<std::optional<int>> weightRuns;
    // The scratch rows and the first prediction are stored together or not at all.
    dao::Database::Transaction whole(db);
    {
        dao::Database::Transaction t(db);
        deleteScratchRows(db);

        std::unique_ptr<dao::Recordset> w = rsGruz->Clone();
        for (w->MoveFirst(); !w->Eof(); w->MoveNext()) {
            PrognozWeight pw;
            pw.plane = w->Value("P");
            const QVariant n = w->Value("N");
            weightRuns.push_back(wholeNumber(n));
            pw.n = weightRuns.back().value_or(0);
            pw.mass = wholeNumber(w->Value("Massa")).value_or(0);
            pw.angle = wholeNumber(w->Value("F")).value_or(0);
            m.weightRows.push_back(
                insertGruz(db, n, pw.plane, pw.mass, pw.angle, w->Value("Prim")));
            m.weights.push_back(pw);
        }

        // Step k joins the k-th run row to the next one and is known by the later
        // row's run number: runs 1, 2, 3 … as the old program assumed, and runs
        // numbered with gaps all the same.
        const std::vector<RunVectors> runs = ReadRuns(*rsVectors);
        for (size_t k = 0; k + 1 < runs.size(); ++k) {
            const std::optional<int> n = wholeNumber(runs[k + 1].n);
            if (!n) continue;
            Step s;
            s.n = *n;
            // A weight of no mass has no response to scale: its run counts as a
            // regime step, as in the computed coefficients.
            int chosen = -1;
            for (size_t i = 0; i < m.weights.size() && chosen < 0; ++i)
                if (weightRuns[i] == n && m.weights[i].mass != 0) chosen = static_cast<int>(i);
            QVariant plane;
            QString status;
            if (chosen >= 0) {
                s.gruzRow = m.weightRows[chosen];
                s.mass = m.weights[chosen].mass;
                s.angle = m.weights[chosen].angle;
                plane = m.weights[chosen].plane;
                status = kStatusWeight;
            } else {
                s.mass = kPseudoMass;
                s.angle = 0;
                s.gruzRow = insertGruz(db, s.n, kPseudoPlane, kPseudoMass, 0, kStatusRegime);
                plane = kPseudoPlane;
                status = kStatusRegime;
            }
            accountStep(s, runs[k], runs[k + 1]);
            insertChuv(db, s, plane, status);
            m.steps.push_back(s);
        }
        insertStartRun(db, *rsVectors, m);
        t.commit();
    }

    m.running = true;
    m.direction = gDirection;
    model() = std::move(m);
    gSavedKey = gKey;
    gKey = 0;
    ReopenRecordsets();
    try {
        AccountPrognozVectors();
        whole.commit();
    } catch (const dao::Error&) {
        // The job comes back as it was; the transaction rolls back on the way out.
        model() = Model{};
        gKey = gSavedKey;
        ReopenRecordsets();
        throw;
    }
    frame::Announce(frame::Cause::JobShown);
}

bool PrognozRunning() { return model().running; }

const std::vector<PrognozWeight>& PrognozWeights() { return model().weights; }

bool SetPrognozWeights(const std::vector<PrognozWeight>& weights) {
    Model& m = model();
    if (!m.running || !gDB || weights.size() != m.weights.size()) return false;
    {
        // Scratch rows, cleared at the next start, and what is computed from them: the
        // commit does not wait for the disk.
        dao::Database::Transaction t(*gDB, dao::Database::Durability::Scratch);
        // A slider moves one weight: the others, already stored as they are, are not
        // written again, so the windows that follow the weights read that one row.
        std::map<int64_t, std::pair<QVariant, QVariant>> stored;
        {
            dao::Statement rows(*gDB, "SELECT rowid, Massa, F FROM Gruz WHERE Key=0");
            while (rows.Step()) stored[rows.Value(0).toLongLong()] = {rows.Value(1), rows.Value(2)};
        }
        const auto holds = [](const QVariant& v, int want) { return !dao::IsNull(v) && v.toDouble() == want; };
        dao::Statement set(*gDB, "UPDATE Gruz SET Massa=?, F=? WHERE rowid=? AND Key=0");
        for (size_t i = 0; i < weights.size(); ++i) {
            const auto it = stored.find(m.weightRows[i]);
            // A row gone: nothing of this step is kept (the transaction rolls back).
            if (it == stored.end()) return false;
            if (holds(it->second.first, weights[i].mass) && holds(it->second.second, weights[i].angle)) continue;
            set.Reset({weights[i].mass, weights[i].angle, static_cast<qint64>(m.weightRows[i])});
            if (set.Exec() == 0) return false;
        }
        writePrediction(*gDB, m);
        // The windows compute what they show (increments …) inside the same
        // transaction: one slider step is one write to the disk.
        afterPrediction(Refresh::SliderStep);
        t.commit();
    }
    for (size_t i = 0; i < weights.size(); ++i) {
        m.weights[i].mass = weights[i].mass;
        m.weights[i].angle = weights[i].angle;
    }
    return true;
}

void AccountPrognozVectors() {
    const Model& m = model();
    if (!m.running || !gDB) return;
    {
        dao::Database::Transaction t(*gDB);
        writePrediction(*gDB, m);
        afterPrediction(Refresh::All);
        t.commit();
    }
}

void EndPrognoz() {
    const bool started = model().running;
    {
        // The job comes back even when the scratch rows cannot be deleted.
        // A job opened meanwhile (gKey no longer 0) stays the open job.
        struct KeyBack {
            bool started;
            ~KeyBack() {
                if (started && gKey == 0) gKey = gSavedKey;
            }
        } back{started};
        ClearPrognoz();
    }
    ReopenRecordsets();
    frame::Announce(frame::Cause::JobShown);
}

}  // namespace calc
