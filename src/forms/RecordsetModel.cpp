#include "forms/RecordsetModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QDateTime>

#include "dao/Recordset.h"
#include "dao/Vb.h"

namespace forms {

namespace {

bool isWholeType(dao::FieldType t) {
    return t == dao::FieldType::Byte || t == dao::FieldType::Integer || t == dao::FieldType::Long;
}

// A Single is shown by its own seven digits, not by the binary noise of its double:
// the number its seven-digit text reads back as, made without the text (a grid formats
// every cell it shows at every step of a slider).
double singleValue(double v) {
    const float f = static_cast<float>(v);
    if (!std::isfinite(f)) return v;
    if (f == 0) return 0;
    char text[32];
    const auto printed =
        std::to_chars(text, text + sizeof text, static_cast<double>(f), std::chars_format::scientific, 6);
    double back = v;
    std::from_chars(text, printed.ptr, back);
    return back;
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

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordsetModel::setColumns(std::vector<ModelColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    pending_.clear();
    pendingRow_ = -1;
    mapColumns();
    for (Line& l : lines_) l.texts.clear();
    endResetModel();
}

void RecordsetModel::setColumn(int col, ModelColumn column) {
    if (col < 0 || col >= columnCount()) return;
    // The texts shown hang on the field and the pattern only.
    const bool texts = column.field != columns_[col].field || column.format != columns_[col].format;
    columns_[col] = std::move(column);
    mapColumns();
    if (texts)
        for (Line& l : lines_) l.texts.clear();
    emit headerDataChanged(Qt::Horizontal, col, col);
    if (rowCount() > 0) emit dataChanged(index(0, col), index(rowCount() - 1, col));
}

void RecordsetModel::load(const dao::Recordset* rs, bool keepView, bool sameQuery) {
    if (keepView && rs && rs_ && pendingRow_ < 0 && pending_.empty()) {
        bool followed = false;
        try {
            followed = follow(*rs, sameQuery);
        } catch (const dao::Error&) {
            reset(nullptr);
            throw;
        }
        if (followed) return;
    }
    reset(rs);
}

void RecordsetModel::reset(const dao::Recordset* rs) {
    beginResetModel();
    rs_ = nullptr;
    fields_.clear();
    types_.clear();
    lines_.clear();
    pending_.clear();
    pendingRow_ = -1;
    if (rs) {
        try {
            const int n = rs->FieldCount();
            for (int i = 0; i < n; ++i) {
                fields_.push_back(rs->FieldName(i));
                types_.push_back(rs->Type(i));
            }
            const std::vector<dao::RowMark> marks = rs->RowMarks();
            lines_.resize(marks.size());
            for (std::size_t i = 0; i < marks.size(); ++i) lines_[i].mark = marks[i];
            rs_ = rs;
        } catch (const dao::Error&) {
            fields_.clear();
            types_.clear();
            lines_.clear();
            mapColumns();
            endResetModel();
            throw;
        }
    }
    mapColumns();
    endResetModel();
}

bool RecordsetModel::follow(const dao::Recordset& rs, bool sameQuery) {
    const int n = rs.FieldCount();
    if (n != fieldCount()) return false;
    for (int i = 0; i < n; ++i)
        if (rs.FieldName(i) != fields_[i] || rs.Type(i) != types_[i]) return false;
    const std::vector<dao::RowMark> marks = rs.RowMarks();
    if (!sameQuery && marks.size() != lines_.size()) return false;
    rs_ = &rs;

    // The rows both lists begin and end with stay.
    const std::size_t was = lines_.size(), now = marks.size();
    std::size_t head = 0;
    while (head < was && head < now && lines_[head].mark.id == marks[head].id) ++head;
    std::size_t tail = 0;
    while (tail < was - head && tail < now - head && lines_[was - 1 - tail].mark.id == marks[now - 1 - tail].id)
        ++tail;

    // Rows kept whose stamp moved: only what the view was shown can be stale on screen.
    // A value of another type (a number read back as text) counts as changed, as does a
    // Null against an empty value: only equal types and values are left alone.
    const auto same = [](const QVariant& a, const QVariant& b) {
        return a.metaType() == b.metaType() && a.isNull() == b.isNull() && a == b;
    };
    std::vector<QModelIndex> changed;
    const auto compare = [&](std::size_t line, std::size_t at) {
        Line& l = lines_[line];
        if (l.mark == marks[at]) return;
        l.mark = marks[at];
        if (!l.read) return;
        std::vector<QVariant> old = std::move(l.values);
        // What the cells show: a cell whose text comes out as it was (a value that
        // moved in a decimal its format does not show) is not painted again.
        const std::vector<std::optional<QString>> shown = std::move(l.texts);
        l.read = false;
        l.texts.clear();
        const std::vector<QVariant>& fresh = values(static_cast<int>(line));
        for (int c = 0; c < columnCount(); ++c) {
            const int f = fieldOf(c);
            if (f < 0) continue;
            const bool differs = f >= static_cast<int>(old.size()) || f >= static_cast<int>(fresh.size()) ||
                                 !same(old[f], fresh[f]);
            if (!differs) continue;
            const bool asShown = c < static_cast<int>(shown.size()) && shown[c] &&
                                 text(static_cast<int>(line), c) == *shown[c];
            if (!asShown) changed.push_back(index(static_cast<int>(line), c));
        }
    };
    if (!sameQuery) {
        // Another query: its rows take the places of the ones shown, one for one.
        head = now;
        tail = 0;
    }
    // Between the rows kept, rows of the new list take the places of the old one for
    // one (a table written anew has new row ids for the same rows); only what is left
    // over of either list goes or comes.
    const std::size_t common = std::min(was - head - tail, now - head - tail);
    for (std::size_t i = 0; i < head + common; ++i) compare(i, i);
    for (std::size_t k = 0; k < tail; ++k) compare(was - 1 - k, now - 1 - k);
    head += common;

    const int first = static_cast<int>(head);
    if (was - head - tail > 0) {
        beginRemoveRows({}, first, static_cast<int>(was - tail) - 1);
        lines_.erase(lines_.begin() + first, lines_.begin() + static_cast<std::ptrdiff_t>(was - tail));
        endRemoveRows();
    }
    if (now - head - tail > 0) {
        beginInsertRows({}, first, static_cast<int>(now - tail) - 1);
        std::vector<Line> come(now - head - tail);
        for (std::size_t k = 0; k < come.size(); ++k) come[k].mark = marks[head + k];
        lines_.insert(lines_.begin() + first, std::make_move_iterator(come.begin()),
                      std::make_move_iterator(come.end()));
        endInsertRows();
    }
    // Cells of rows behind the inserted or removed ones were noted at their old place.
    const int shift = static_cast<int>(now) - static_cast<int>(was);
    for (QModelIndex& i : changed)
        if (shift != 0 && i.row() >= first) i = index(i.row() + shift, i.column());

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

const std::vector<QVariant>& RecordsetModel::values(int row) const {
    const Line& l = lines_[row];
    if (!l.read) {
        l.read = true;
        l.values.clear();
        try {
            if (rs_ && !rs_->ReadRow(l.mark, row, l.values)) l.values.clear();
        } catch (const dao::Error&) {
            // Unreadable now: shown empty; the next refresh reports it.
            l.values.clear();
        }
    }
    return l.values;
}

const QString& RecordsetModel::text(int row, int col) const {
    const Line& l = lines_[row];
    // A cell's text is made once, when it is first shown: a narrow window shows a few
    // of a row's columns.
    if (l.texts.empty()) l.texts.resize(columns_.size());
    std::optional<QString>& t = l.texts[col];
    if (!t) t = cellDisplayText(stored(row, col), fieldType(col), columns_[col].format);
    return *t;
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
    const int n = static_cast<int>(columns_.size());
    colField_.assign(n, -1);
    for (int c = 0; c < n; ++c) {
        const QString& name = columns_[c].field;
        if (name.isEmpty()) continue;
        for (int i = 0; i < fieldCount() && colField_[c] < 0; ++i)
            if (fields_[i] == name) colField_[c] = i;
        for (int i = 0; i < fieldCount() && colField_[c] < 0; ++i)
            if (fields_[i].compare(name, Qt::CaseInsensitive) == 0) colField_[c] = i;
    }
    align_.assign(n, QVariant());
    for (int c = 0; c < n; ++c) {
        const Qt::Alignment h = columns_[c].alignment.value_or(
            dao::IsNumericType(fieldType(c)) ? Qt::AlignRight : Qt::AlignLeft);
        align_[c] = QVariant::fromValue(h | Qt::AlignVCenter);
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
    const std::vector<QVariant>& v = values(row);
    return f < static_cast<int>(v.size()) ? v[f] : QVariant();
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
    emit RowMarkChanged(row);
}

void RecordsetModel::setPending(int row, int col, const QString& text) {
    if (row != pendingRow_) {
        const int old = pendingRow_;
        pending_.clear();
        pendingRow_ = row;
        rowChanged(old);
        emit RowMarkChanged(row);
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

void RecordsetModel::appendRecord(const dao::RowMark& mark) {
    const int r = records();
    const int at = newLine_ ? r + 1 : r;
    beginInsertRows({}, at, at);
    lines_.emplace_back().mark = mark;
    endInsertRows();
    if (newLine_) rowChanged(r);
}

void RecordsetModel::setRecord(int row, const dao::RowMark& mark) {
    if (row < 0 || row >= records()) return;
    Line& l = lines_[row];
    l.mark = mark;
    l.read = false;
    l.values.clear();
    l.texts.clear();
    rowChanged(row);
}

void RecordsetModel::removeRecord(int row) {
    if (row < 0 || row >= records()) return;
    beginRemoveRows({}, row, row);
    lines_.erase(lines_.begin() + row);
    if (pendingRow_ == row) {
        pending_.clear();
        pendingRow_ = -1;
    } else if (pendingRow_ > row) {
        --pendingRow_;
    }
    endRemoveRows();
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
            return ShownText(row, col);
        case Qt::EditRole:
            return editText(row, col);
        case Qt::TextAlignmentRole:
            return align_[col];
        default:
            return QVariant();
    }
}

QString RecordsetModel::ShownText(int row, int col) const {
    if (isPending(row, col)) return pending_.at(col);
    if (row >= records()) return QString();
    return text(row, col);
}

void RecordsetModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
    for (QModelRoleData& d : roleDataSpan) {
        const int role = d.role();
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::TextAlignmentRole)
            d.setData(data(index, role));
        else
            d.clearData();
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < columnCount())
            return columns_[section].caption;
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
    if (rule_.canEdit && rule_.canEdit(index.row(), index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !rule_.cellEdited) return false;
    return rule_.cellEdited(index.row(), index.column(), value.toString());
}

// The grid writes its rows itself, on a row change and on Enter; the view's own
// calls (at every change of the current row) have nothing left to do.
bool RecordsetModel::submit() { return true; }

// Escape in the editor drops the cell's edit only (it never reached the buffer); a
// second Escape, on the grid, drops the row's.
void RecordsetModel::revert() {}

}  // namespace forms
