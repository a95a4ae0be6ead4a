#include "forms/DataControl.h"

#include "dao/Database.h"
#include "dao/Recordset.h"

namespace forms {

DataControl::DataControl(QObject* parent) : QObject(parent) {}

DataControl::~DataControl() = default;

void DataControl::setDatabase(std::shared_ptr<dao::Database> db) { db_ = std::move(db); }

void DataControl::setRecordSource(const QString& sql, const dao::Params& params) {
    sql_ = sql;
    params_ = params;
}

bool DataControl::Refresh() {
    rs_.reset();
    QString failure;
    if (!db_ || !db_->isOpen()) {
        failure = QStringLiteral("База данных не открыта.");
    } else if (sql_.trimmed().isEmpty()) {
        failure = QStringLiteral("Не задан источник записей.");
    } else {
        try {
            rs_ = db_->OpenRecordset(sql_, params_);
        } catch (const dao::Error& e) {
            failure = e.message();
        }
    }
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
