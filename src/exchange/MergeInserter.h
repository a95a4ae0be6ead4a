#pragma once

// The rows the merge writes into a table of ours.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "dao/Database.h"
#include "dao/Statement.h"
#include "dao/Types.h"

namespace exchange::merging {

// The reference books as the user names them, in the order Men, Stancia, Agregat, Type.
inline const std::array<const char16_t*, 4> kBookNames = {u"специалистов", u"станций", u"агрегатов",
                                                          u"типов агрегата"};

// The rows written into one table of the target, gathered as cells and written together
// by one statement prepared once. A column given Null takes its schema default, or
// `nullAs` where the merge decides one.
class Inserter {
public:
    Inserter(dao::Database& db, const QString& table, const QStringList& columns,
             const QHash<QString, QString>& nullAs = {});

    // Values in the order of the columns, as read from the source, written at once.
    void insert(const std::vector<QVariant>& values);

    // A row of the cells to come, every one Null until it is set.
    void addRow() {
        cells_.resize(cells_.size() + static_cast<size_t>(width_));
        ++rows_;
    }
    int rows() const { return rows_; }

    // A value of the current row, as the field stores it. A text longer than the field
    // holds refuses the row, as typing it would.
    void set(int column, const QVariant& value);
    void setInteger(int column, qint64 value) { integer(at(column), value); }

    // Column `at` of the current row of `from` into the current row, kept as the engine
    // holds it when the field takes it so: what set() gives, without a variant between.
    // False when the value needs set()'s conversion or checks.
    bool take(int column, const dao::Statement& from, int at);

    // Writes the rows gathered, in one run of the statement, and holds none after.
    void store();
    qint64 lastId() const { return insert_->LastInsertId(); }
    // Lets go of the rows gathered and of a run half done.
    void reset() {
        insert_->Reset();
        drop();
    }

private:
    dao::Cell& at(int column) {
        return cells_[static_cast<size_t>(rows_ - 1) * static_cast<size_t>(width_) +
                      static_cast<size_t>(column)];
    }
    static void integer(dao::Cell& c, qint64 n) {
        c.kind = dao::Cell::Integer;
        c.integer = n;
    }
    static void real(dao::Cell& c, double d) {
        c.kind = dao::Cell::Real;
        c.real = d;
    }
    // A text or bytes, copied: the source's own go with its next row. Where the copy
    // lies is known once every cell is set; until then the cell holds its offset.
    void bytes(dao::Cell& c, dao::Cell::Kind kind, const void* from, int size);
    void drop() {
        cells_.clear();
        texts_.clear();
        placed_.clear();
        rows_ = 0;
    }

    // A field as the user knows it, for the message about a text too long for it.
    static QString what(const QString& table, const QString& field);
    static QString bookTitle(const QString& table);

    std::vector<dao::FieldType> types_;
    std::vector<int> sizes_;
    QStringList names_;
    std::unique_ptr<dao::Statement> insert_;
    int width_ = 0, rows_ = 0;
    std::vector<dao::Cell> cells_;  // rows_ rows of width_ cells
    std::string texts_;             // the texts and bytes of the cells
    std::vector<size_t> placed_;    // the cells that hold a text or bytes
};

}  // namespace exchange::merging
