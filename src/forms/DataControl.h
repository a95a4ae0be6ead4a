#pragma once

// The bound data control: a query in the old dialect with its bound values, run on
// the database it is given, and the recordset it holds with its own current row.
// Grids bound to it (DataGrid) show that recordset and write through it.
//
//     datData->setDatabase(gDB);
//     datData->setRecordSource("SELECT * FROM Vectors WHERE Key=? ORDER BY N", {gKey});
//     datData->Refresh();
//     dao::Recordset* rs = datData->Recordset();

#include <QObject>
#include <QString>
#include <memory>

#include "dao/Types.h"

namespace dao {
class Database;
class Recordset;
}  // namespace dao

namespace forms {

// A query with the values bound to its placeholders: what a data control shows, handed
// on whole to whatever prints or copies the same rows, so nobody rebuilds it by pasting
// values into the text.
struct RecordSource {
    QString sql;
    dao::Params params;
};

class DataControl : public QObject {
    Q_OBJECT

public:
    explicit DataControl(QObject* parent = nullptr);
    ~DataControl() override;

    void setDatabase(std::shared_ptr<dao::Database> db);
    const std::shared_ptr<dao::Database>& database() const { return db_; }

    // Takes effect at the next Refresh, as the old control's did.
    void setRecordSource(const QString& sql, const dao::Params& params = {});
    void setRecordSource(const forms::RecordSource& source) { setRecordSource(source.sql, source.params); }
    const QString& RecordSource() const { return sql_; }
    const dao::Params& RecordSourceParams() const { return params_; }
    // The query and its values as one.
    forms::RecordSource Source() const { return {sql_, params_}; }

    // Runs the query again (the same query in the same recordset); the current row
    // becomes the first. On failure (no database, no query, an engine error) no rows
    // are held, the message goes out through Error and false is returned: a bad query
    // never ends the program.
    bool Refresh();

    // The rows with their current row; nullptr before the first good Refresh.
    dao::Recordset* Recordset() const { return rs_.get(); }

    // Bound grids read the rows again without running the query: for code that
    // wrote through Recordset() itself.
    void UpdateControls();

    // Moves that bound grids follow (each emits Reposition). Moving
    // Recordset() directly moves the rows without telling anyone.
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // 0-based position among the rows; a position outside them leaves the
    // recordset at its end (no current row), as on a grid's new-row line.
    void setPosition(int row);

signals:
    // The current row of Recordset() changed.
    void Reposition();
    // The rows were replaced (Refresh) or re-read (UpdateControls).
    void Refreshed();
    void Error(const QString& message);

private:
    void move(void (dao::Recordset::*op)());

    std::shared_ptr<dao::Database> db_;
    QString sql_;
    dao::Params params_;
    std::unique_ptr<dao::Recordset> rs_;
    bool requeryable_ = false;  // rs_ was opened with the database and query set now
};

}  // namespace forms
