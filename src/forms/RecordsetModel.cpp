#include "forms/RecordsetModel.h"

#include <algorithm>

#include <QDateTime>

#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/DataGrid.h"

namespace forms {

namespace {

bool isWholeType(dao::FieldType t) {
    return t == dao::FieldType::Byte || t == dao::FieldType::Integer || t == dao::FieldType::Long;
}

// A Single is shown by its own seven digits, not by the binary noise of its double.
double singleValue(double v) {
    return vb::ParseNumber(vb::SingleText(static_cast<float>(v))).value_or(v);
}

bool isGeneral(const QString& format) {
    return format.isEmpty() || format.compare(u"General Number", Qt::CaseInsensitive) == 0;
}

}  // namespace

QString cellEditText(const QVariant& value, dao::FieldType type) {
    if (dao::IsNull(value)) return QString();
    switch (type) {
        case dao::FieldType::Byte:
        case dao::FieldType::Integer:
        case dao::FieldType::Long:
            return vb::LongText(value.toLongLong());
        case dao::FieldType::Single:
            return vb::SingleText(static_cast<float>(value.toDouble()));
        case dao::FieldType::Double:
            return vb::DoubleText(value.toDouble());
        case dao::FieldType::Date:
            return vb::DateText(value.toDateTime());
        case dao::FieldType::Boolean:
            return vb::BoolText(value.toBool());
        case dao::FieldType::Binary:
            return QString();
        case dao::FieldType::Text:
            break;
    }
    return value.toString();
}

QString cellDisplayText(const QVariant& value, dao::FieldType type, const QString& format) {
    if (dao::IsNull(value)) return QString();
    if (dao::IsNumericType(type)) {
        if (isGeneral(format) && (isWholeType(type) || type == dao::FieldType::Single))
            return cellEditText(value, type);
        const double v = value.toDouble();
        return vb::Format(type == dao::FieldType::Single ? singleValue(v) : v,
                          format.isEmpty() ? QStringLiteral("General Number") : format);
    }
    if (type == dao::FieldType::Date) {
        const QDateTime dt = value.toDateTime();
        return format.isEmpty() ? vb::DateText(dt) : vb::Format(dt, format);
    }
    return cellEditText(value, type);
}

RecordsetModel::RecordsetModel(DataGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

void RecordsetModel::load(const dao::Recordset* rs, bool keepView) {
    if (keepView && rs && pendingRow_ < 0 && pending_.empty() && loadInPlace(*rs)) return;
    beginResetModel();
    fields_.clear();
    types_.clear();
    rows_.clear();
    pending_.clear();
    pendingRow_ = -1;
    if (rs) {
        try {
            const int n = rs->FieldCount();
            for (int i = 0; i < n; ++i) {
                fields_.push_back(rs->FieldName(i));
                types_.push_back(rs->Type(i));
            }
            // A clone walks the rows, so the data control's current row stays.
            auto walker = rs->Clone();
            for (walker->MoveFirst(); !walker->Eof(); walker->MoveNext())
                rows_.push_back(readCurrent(*walker));
        } catch (const dao::Error&) {
            endResetModel();
            throw;
        }
    }
    mapColumns();
    endResetModel();
}

bool RecordsetModel::loadInPlace(const dao::Recordset& rs) {
    const int n = rs.FieldCount();
    if (n != fieldCount()) return false;
    for (int i = 0; i < n; ++i)
        if (rs.FieldName(i) != fields_[i] || rs.Type(i) != types_[i]) return false;
    const std::vector<int> before = colField_;
    mapColumns();
    if (colField_ != before) {
        colField_ = before;
        return false;
    }
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(rows_.size());
    auto walker = rs.Clone();
    for (walker->MoveFirst(); !walker->Eof(); walker->MoveNext()) rows.push_back(readCurrent(*walker));
    if (rows.size() != rows_.size()) return false;
    rows_.swap(rows);
    // A value of another type (a number read back as text) counts as changed, as
    // does a Null against an empty value: only equal types and values are left alone.
    const auto same = [](const QVariant& a, const QVariant& b) {
        return a.metaType() == b.metaType() && a.isNull() == b.isNull() && a == b;
    };
    std::vector<QModelIndex> changed;
    for (int r = 0; r < records(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            const int f = fieldOf(c);
            if (f >= 0 && !same(rows[r][f], rows_[r][f])) changed.push_back(index(r, c));
        }
    // A few cells are told one by one (the view repaints just those); many at once as
    // one block, which the view repaints whole, as it would after a reset.
    constexpr std::size_t kFewCells = 48;
    if (changed.size() <= kFewCells) {
        for (const QModelIndex& i : changed) emit dataChanged(i, i);
    } else {
        int top = records(), left = columnCount(), bottom = -1, right = -1;
        for (const QModelIndex& i : changed) {
            top = std::min(top, i.row()), bottom = std::max(bottom, i.row());
            left = std::min(left, i.column()), right = std::max(right, i.column());
        }
        emit dataChanged(index(top, left), index(bottom, right));
    }
    return true;
}

std::vector<QVariant> RecordsetModel::readCurrent(const dao::Recordset& rs) const {
    std::vector<QVariant> values;
    values.reserve(fields_.size());
    for (int i = 0; i < fieldCount(); ++i) values.push_back(rs.Value(i));
    return values;
}

void RecordsetModel::setNewLine(bool shown) {
    if (shown == newLine_) return;
    const int r = records();
    if (shown) {
        beginInsertRows({}, r, r);
        newLine_ = true;
        endInsertRows();
    } else {
        if (pendingRow_ == r) clearPending();
        beginRemoveRows({}, r, r);
        newLine_ = false;
        endRemoveRows();
    }
}

void RecordsetModel::mapColumns() {
    const int n = grid_->Columns().Count();
    colField_.assign(n, -1);
    for (int c = 0; c < n; ++c) {
        const QString& name = grid_->Columns()[c].DataField();
        if (name.isEmpty()) continue;
        for (int i = 0; i < fieldCount() && colField_[c] < 0; ++i)
            if (fields_[i] == name) colField_[c] = i;
        for (int i = 0; i < fieldCount() && colField_[c] < 0; ++i)
            if (fields_[i].compare(name, Qt::CaseInsensitive) == 0) colField_[c] = i;
    }
}

int RecordsetModel::fieldOf(int col) const {
    return col >= 0 && col < static_cast<int>(colField_.size()) ? colField_[col] : -1;
}

dao::FieldType RecordsetModel::fieldType(int col) const {
    const int f = fieldOf(col);
    return f >= 0 ? types_[f] : dao::FieldType::Text;
}

QVariant RecordsetModel::stored(int row, int col) const {
    const int f = fieldOf(col);
    if (f < 0 || row < 0 || row >= records()) return QVariant();
    return rows_[row][f];
}

bool RecordsetModel::isPending(int row, int col) const {
    return row == pendingRow_ && pending_.count(col) > 0;
}

QString RecordsetModel::editText(int row, int col) const {
    if (isPending(row, col)) return pending_.at(col);
    return cellEditText(stored(row, col), fieldType(col));
}

void RecordsetModel::rowChanged(int row) {
    if (row < 0 || row >= rowCount()) return;
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
    emit headerDataChanged(Qt::Vertical, row, row);
}

void RecordsetModel::setPending(int row, int col, const QString& text) {
    if (row != pendingRow_) {
        const int old = pendingRow_;
        pending_.clear();
        pendingRow_ = row;
        rowChanged(old);
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    pending_[col] = text;
    emit dataChanged(index(row, col), index(row, col));
}

void RecordsetModel::clearPending() {
    const int old = pendingRow_;
    pending_.clear();
    pendingRow_ = -1;
    rowChanged(old);
}

void RecordsetModel::appendRecord(std::vector<QVariant> values) {
    const int r = records();
    const int at = newLine_ ? r + 1 : r;
    beginInsertRows({}, at, at);
    rows_.push_back(std::move(values));
    endInsertRows();
    if (newLine_) rowChanged(r);
}

void RecordsetModel::setRecord(int row, std::vector<QVariant> values) {
    if (row < 0 || row >= records()) return;
    rows_[row] = std::move(values);
    rowChanged(row);
}

void RecordsetModel::removeRecord(int row) {
    if (row < 0 || row >= records()) return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    if (pendingRow_ == row) {
        pending_.clear();
        pendingRow_ = -1;
    } else if (pendingRow_ > row) {
        --pendingRow_;
    }
    endRemoveRows();
}

void RecordsetModel::columnsReset() {
    beginResetModel();
    pending_.clear();
    pendingRow_ = -1;
    mapColumns();
    endResetModel();
}

void RecordsetModel::columnChanged(int col) {
    mapColumns();
    emit headerDataChanged(Qt::Horizontal, col, col);
    if (rowCount() > 0) emit dataChanged(index(0, col), index(rowCount() - 1, col));
}

int RecordsetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return records() + (newLine_ ? 1 : 0);
}

int RecordsetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(colField_.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    const int row = index.row();
    const int col = index.column();
    switch (role) {
        case Qt::DisplayRole:
            if (isPending(row, col)) return pending_.at(col);
            return cellDisplayText(stored(row, col), fieldType(col),
                                   grid_->Columns()[col].NumberFormat());
        case Qt::EditRole:
            return editText(row, col);
        case Qt::TextAlignmentRole: {
            int a = grid_->Columns()[col].Alignment();
            if (a == dbgGeneral) a = dao::IsNumericType(fieldType(col)) ? dbgRight : dbgLeft;
            const Qt::Alignment h = a == dbgRight    ? Qt::AlignRight
                                    : a == dbgCenter ? Qt::AlignHCenter
                                                     : Qt::AlignLeft;
            return QVariant::fromValue(h | Qt::AlignVCenter);
        }
        default:
            return QVariant();
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < columnCount())
            return grid_->Columns()[section].Caption();
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        if (section == pendingRow_) return QStringLiteral("✎");
        if (isNewLine(section)) return QStringLiteral("*");
        return QString();
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return QVariant();
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (grid_->canEdit(index.row(), index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    return grid_->cellEdited(index.row(), index.column(), value.toString());
}

// The grid writes its rows itself, on a row change and on Enter; the view's own
// calls (at every change of the current row) have nothing left to do.
bool RecordsetModel::submit() { return true; }

// Escape in the editor drops the cell's edit only (it never reached the buffer); a
// second Escape, on the grid, drops the row's.
void RecordsetModel::revert() {}

}  // namespace forms
