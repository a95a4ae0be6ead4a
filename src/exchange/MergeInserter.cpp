#include "exchange/MergeInserter.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "exchange/MergeValues.h"

namespace exchange::merging {

Inserter::Inserter(dao::Database& db, const QString& table, const QStringList& columns,
                   const QHash<QString, QString>& nullAs) {
    if (columns.size() > dao::RowBlock::kColumns)
        throw dao::Error(QStringLiteral("В таблице %1 слишком много полей.").arg(table));
    const std::vector<ColumnInfo> info = columnsOf(db, table);
    QStringList values;
    for (const QString& c : columns) {
        const auto it = std::find_if(info.begin(), info.end(), [&](const ColumnInfo& i) {
            return i.name.compare(c, Qt::CaseInsensitive) == 0;
        });
        if (it == info.end())
            throw dao::Error(QStringLiteral("В таблице %1 нет поля %2.").arg(table, c));
        types_.push_back(it->type);
        sizes_.push_back(it->size);
        names_ << what(table, it->name);
        const QString cell = QStringLiteral("c%1").arg(values.size());
        const QString fallback = nullAs.value(c, it->defaultSql);
        values << (fallback.isEmpty() ? cell
                                      : QStringLiteral("COALESCE(%1,%2)").arg(cell, fallback));
    }
    width_ = static_cast<int>(columns.size());
    insert_ = std::make_unique<dao::Statement>(
        db, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM kv_rows(?)")
                .arg(bracketed(table), bracketedList(columns), values.join(QLatin1Char(','))));
}

void Inserter::insert(const std::vector<QVariant>& values) {
    addRow();
    for (size_t i = 0; i < types_.size(); ++i) set(static_cast<int>(i), values[i]);
    store();
}

void Inserter::set(int column, const QVariant& value) {
    const auto c = static_cast<size_t>(column);
    const QVariant v = converted(types_[c], value);
    if (sizes_[c] > 0 && v.typeId() == QMetaType::QString && v.toString().size() > sizes_[c])
        throw dao::Error(
            dao::TooLongMessage(names_[column], static_cast<int>(v.toString().size()), sizes_[c]));
    QByteArray data;
    const dao::Cell cell = dao::CellOf(v, data);
    dao::Cell& out = at(column);
    if (cell.kind == dao::Cell::Text || cell.kind == dao::Cell::Bytes)
        bytes(out, cell.kind, cell.data, cell.bytes);
    else
        out = cell;
}

bool Inserter::take(int column, const dao::Statement& from, int at) {
    const auto c = static_cast<size_t>(column);
    const dao::FieldType type = types_[c];
    const dao::Statement::Stored v = from.Peek(at);
    dao::Cell& out = this->at(column);
    switch (v.kind) {
        case dao::Statement::Stored::Null:
            out.kind = dao::Cell::Null;
            return true;
        case dao::Statement::Stored::Integer: {
            const qint64 n = v.integer;
            if (type == dao::FieldType::Boolean)
                integer(out, n != 0 ? 1 : 0);
            else if (type == dao::FieldType::Double)
                real(out, static_cast<double>(n));
            else if (type == dao::FieldType::Single)
                real(out, static_cast<double>(static_cast<float>(n)));
            else if (holdsWhole(type, static_cast<double>(n)))
                integer(out, n);
            else
                return false;
            return true;
        }
        case dao::Statement::Stored::Real:
            if (!std::isfinite(v.real)) return false;
            if (type == dao::FieldType::Single &&
                std::fabs(v.real) <= std::numeric_limits<float>::max())
                real(out, static_cast<double>(static_cast<float>(v.real)));
            else if (type == dao::FieldType::Double)
                real(out, v.real);
            else if (type == dao::FieldType::Boolean)
                integer(out, v.real != 0 ? 1 : 0);
            else if (const double whole = vb::RoundHalfEven(v.real); holdsWhole(type, whole))
                integer(out, static_cast<qint64>(whole));
            else
                return false;
            return true;
        case dao::Statement::Stored::Text:
            // UTF-8 takes a byte or more for each character: within the size in bytes
            // is within it in characters.
            if (type != dao::FieldType::Text || (sizes_[c] > 0 && v.bytes > sizes_[c]))
                return false;
            bytes(out, dao::Cell::Text, v.data, v.bytes);
            return true;
        case dao::Statement::Stored::Bytes:
            if (type != dao::FieldType::Binary) return false;
            bytes(out, dao::Cell::Bytes, v.data, v.bytes);
            return true;
    }
    return false;
}

void Inserter::store() {
    if (rows_ == 0) return;
    for (const size_t i : placed_)
        if (cells_[i].kind == dao::Cell::Text || cells_[i].kind == dao::Cell::Bytes)
            cells_[i].data = texts_.data() + cells_[i].integer;
    const dao::RowBlock block{cells_.data(), width_, rows_};
    insert_->BindRows(1, block);
    try {
        insert_->Exec();
    } catch (...) {
        drop();
        throw;
    }
    drop();
}

void Inserter::bytes(dao::Cell& c, dao::Cell::Kind kind, const void* from, int size) {
    if (c.kind != dao::Cell::Text && c.kind != dao::Cell::Bytes)
        placed_.push_back(static_cast<size_t>(&c - cells_.data()));
    c.kind = kind;
    c.bytes = size;
    c.integer = static_cast<qint64>(texts_.size());
    texts_.append(static_cast<const char*>(from), static_cast<size_t>(size));
}

QString Inserter::what(const QString& table, const QString& field) {
    static const QRegularExpression numberedField(QStringLiteral("^(Name|ScaleName)(\\d)$"));
    if (const auto m = numberedField.match(field); m.hasMatch())
        return (m.captured(1) == u"Name" ? QStringLiteral("Название точки %1")
                                         : QStringLiteral("Подпись окружности %1"))
            .arg(m.captured(2));
    if (field == u"Remark") return QStringLiteral("Описание работы");
    if (field == u"Prim") return QStringLiteral("Примечание груза");
    if (field == u"Name") return QStringLiteral("Название в справочнике %1").arg(bookTitle(table));
    return QStringLiteral("Поле «%1» таблицы %2").arg(field, table);
}

QString Inserter::bookTitle(const QString& table) {
    static const QStringList books = {"Men", "Stancia", "Agregat", "Type"};
    const auto i = books.indexOf(table);
    return i < 0 ? table : QString::fromUtf16(kBookNames[static_cast<size_t>(i)]);
}

}  // namespace exchange::merging
