#include "forms/DataControl.h"

#include "dao/Database.h"
#include "dao/Recordset.h"

namespace forms {

DataControl::DataControl(QObject* parent) : QObject(parent) {}

DataControl::~DataControl() = default;

void DataControl::setDatabase(std::shared_ptr<dao::Database> db) {
    if (db != db_) requeryable_ = false;
    db_ = std::move(db);
}

void DataControl::setRecordSource(const QString& sql, const dao::Params& params) {
    if (sql != sql_ || params != params_) requeryable_ = false;
    sql_ = sql;
    params_ = params;
}

bool DataControl::Refresh() {
    QString failure;
    if (!db_ || !db_->isOpen()) {
        rs_.reset();
        failure = QStringLiteral("База данных не открыта.");
    } else if (sql_.trimmed().isEmpty()) {
        rs_.reset();
        failure = QStringLiteral("Не задан источник записей.");
    } else {
        // The same query on the same database: the recordset runs it again in place.
        // What it read of the rows that did not change stays read, and the rows keep
        // their marks, so bound grids follow row by row. A query that is not kept in
        // step with its table is opened anew, as is one the re-query fails for.
        bool requeried = false;
        if (requeryable_ && rs_ && rs_->isOpen() && rs_->updatable()) {
            try {
                rs_->Requery();
                requeried = true;
            } catch (const dao::Error&) {
            }
        }
        if (!requeried) {
            rs_.reset();
            try {
                rs_ = db_->OpenRecordset(sql_, params_);
            } catch (const dao::Error& e) {
                failure = e.message();
            }
        }
    }
    requeryable_ = rs_ != nullptr;
    emit Refreshed();
    if (!failure.isEmpty()) {
        emit Error(failure);
        return false;
    }
    emit Reposition();
    return true;
}

void DataControl::UpdateControls() { emit Refreshed(); }

void DataControl::move(void (dao::Recordset::*op)()) {
    if (!rs_) return;
    try {
        (rs_.get()->*op)();
    } catch (const dao::Error& e) {
        emit Error(e.message());
        return;
    }
    emit Reposition();
}

void DataControl::MoveFirst() { move(&dao::Recordset::MoveFirst); }
void DataControl::MoveLast() { move(&dao::Recordset::MoveLast); }
void DataControl::MoveNext() { move(&dao::Recordset::MoveNext); }
void DataControl::MovePrevious() { move(&dao::Recordset::MovePrevious); }

void DataControl::setPosition(int row) {
    if (!rs_) return;
    try {
        // Always moved: the row the recordset stood on may have been deleted.
        if (row >= 0 && row < rs_->RecordCount()) {
            rs_->SetAbsolutePosition(row);
        } else {
            rs_->MoveLast();
            rs_->MoveNext();
        }
    } catch (const dao::Error& e) {
        emit Error(e.message());
        return;
    }
    emit Reposition();
}

}  // namespace forms
