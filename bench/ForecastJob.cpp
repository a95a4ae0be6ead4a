/*
 * Builds a fixed, formula-driven job in a database and runs the program on it. AddForecastJob
 * writes and commits the rows and closes its connection; StartOnForecastJob then stores the job's
 * key in the settings and starts the program; CloseProgram undoes that start. No random numbers
 * are used, so repeated runs measure the same data.
 */
#include "ForecastJob.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "dao/Database.h"
#include "forms/WindowRegistry.h"
#include "frame/Program.h"
#include "state/Settings.h"

namespace bench {

int AddForecastJob(const QString& dbPath) {
    auto db = dao::Database::Open(dbPath);
    dao::Database::Transaction t(*db);
    // A turbine unit with its bearing spacing, so the shaft line is drawn as for a real job.
    const auto add = [&](const char* table, const QString& name) {
        db->Execute(QStringLiteral("INSERT INTO %1 (Name) VALUES (?)").arg(QLatin1String(table)),
                    {name});
        // Reads the new code back as the largest one, so codes must grow with each insertion.
        return db->Scalar(QStringLiteral("SELECT max(Code) FROM %1").arg(QLatin1String(table)))
            .toInt();
    };
    const int station = add("Stancia", QStringLiteral("Северная ТЭЦ"));
    const int unit = add("Agregat", QStringLiteral("ТГ-3"));
    const int men = add("Men", QStringLiteral("Иванов И. И."));
    const int type = add("Type", QStringLiteral("Т-100-130"));
    db->Execute(
        "UPDATE Type SET L1=4200, L2=5100, L3=3900, L4=6100, L5=4800, L6=3600, L7=2900 "
        "WHERE Code=?",
        {type});
    db->Execute(
        "INSERT INTO Config (Remark, Date, Stancia, Agregat, Men, Type) "
        "VALUES ('Прогноз', '2026-12-01', ?, ?, ?, ?)",
        {station, unit, men, type});
    const int key = db->Scalar("SELECT max(Key) FROM Config").toInt();
    for (int n = 1; n <= kForecastRuns; ++n) {
        dao::Params v = {n};
        // For n=1, i=1 the amplitude is 20 + 20/3, about 26.67, and the angle 78. Amplitudes stay
        // between 20 and 52, and pass through float to carry single precision.
        for (int i = 1; i <= 8; ++i) {
            v.push_back(
                static_cast<double>(static_cast<float>(20.0 + (n * 7 + i * 13) % 97 / 3.0)));
            v.push_back((n * 31 + i * 47) % 360);
        }
        v.push_back(key);
        db->Execute(
            "INSERT INTO Vectors (N, A1, F1, A2, F2, A3, F3, A4, F4, A5, F5, A6, F6, A7, F7, "
            "A8, F8, View, Direction, Key) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, 1, 1, ?)",
            v);
    }
    for (int n = 1; n <= kForecastRuns; ++n)
        db->Execute("INSERT INTO Mode (N, Param1, Param2, Param9, Key) VALUES (?, ?, ?, ?, ?)",
                    {n, 100.0 + n, 120.0 + (n % 7), 200.0 + n * n % 13, key});
    // The weights lie in the first steps, so a change of the first one moves every run.
    for (int k = 0; k < kForecastWeights; ++k)
        db->Execute("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (?, ?, ?, ?, '', ?)",
                    {2 + k * 8, QString::number(k % 4 + 1), 150 + 10 * k, (37 * k) % 360, key});
    t.commit();
    db->Close();
    return key;
}

bool StartOnForecastJob(const QString& folder, const QString& dbPath) {
    const int key = AddForecastJob(dbPath);
    frame::SetProgramFolder(folder);
    // Clear comes first, so that the key saved next is still there when the program starts.
    settings::Clear();
    settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key);
    return frame::StartProgram();
}

void CloseProgram() {
    // Closing one form may delete another; its QPointer then reads null and is skipped.
    for (const QPointer<QWidget>& f : forms::openForms())
        if (f) f->close();
    // Events queued by the closing windows are handled while the database is still open.
    QApplication::processEvents();
    frame::CloseDatabase();
    frame::ReleaseSingleInstance();
    frame::SetProgramFolder(QString());
}

}  // namespace bench
