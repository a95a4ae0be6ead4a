#include "exchange/Paste.h"

#include <QRegularExpression>
#include <optional>

#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/Clipboard.h"
#include "forms/DataControl.h"
#include "forms/DataGrid.h"
#include "forms/MsgBox.h"
#include "shell/ChildWindow.h"
#include "shell/CommandRegistry.h"
#include "shell/Windows.h"
#include "state/Follow.h"
#include "state/State.h"

namespace exchange {

namespace {

constexpr int kMaxRows = 101;
constexpr int kMaxCells = 16;

void refuse() {
    forms::MsgBox(QStringLiteral("Данные не могут быть вставлены из-за несоответствия\r\n"
                                 "формы и размеров области копирования и области вставки."),
                  forms::vbExclamation | forms::vbOKOnly, QStringLiteral("Вставка"));
}

// A block the paste refuses after looking at its cells; the text is for the user.
struct Refusal {
    QString text;
};

QString refusedText(const QString& why) { return QStringLiteral("Данные не вставлены: ") + why; }

// Written as a number (digits, a decimal comma or point, an exponent) whatever its size:
// 1e400 or a number of 400 digits is a number too large, not a text.
bool looksLikeNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral(
        "^[+-]?(?=[.,]?\\d)\\d*(?:[ \\x{00A0}]\\d+)*(?:[.,]\\d*)?(?:[eE][+-]?\\d+)?$"));
    return number.match(text.trimmed()).hasMatch();
}

// A cell as its field takes it; nullopt when it is no number for a numeric field (the
// field is then left as it is), with `tooLarge` set when it is a number beyond the
// Double range. Numbers read in the Russian form, a decimal point accepted as well. A
// number the field cannot hold is refused by the caller.
std::optional<QVariant> cellValue(dao::FieldType type, const QString& cell, bool& tooLarge) {
    tooLarge = false;
    const QString text = cell.isEmpty() ? QStringLiteral("0") : cell;
    if (type == dao::FieldType::Text) return QVariant(text);
    if (!dao::IsNumericType(type)) return std::nullopt;
    const std::optional<double> n = vb::ParseTypedNumber(text);
    if (!n) {
        tooLarge = looksLikeNumber(text);
        return std::nullopt;
    }
    return QVariant(*n);
}

// A typed text as a message shows it: a long one cut.
QString quoted(const QString& cell) {
    return cell.size() > 40 ? cell.left(40) + QStringLiteral("…") : cell;
}

// Where a cell lands, in the user's words: the row by its run number and the column by
// the caption the grid shows for its field.
class CellNames {
public:
    CellNames(PasteTable table, const forms::DataGrid* grid)
        : row_(table == PasteTable::Gruz   ? QStringLiteral("груз № %1")
               : table == PasteTable::None ? QStringLiteral("строка %1")
                                           : QStringLiteral("прогон № %1")),
          grid_(grid) {}

    // A cell that no field takes: by its place in the row.
    QString cell(int n, int cell) const {
        return row_.arg(n) + QStringLiteral(", ячейка %1").arg(cell);
    }

    QString operator()(int n, const QString& field) const {
        QString caption = field;
        if (grid_)
            for (int p = 0; p < grid_->Columns().Count(); ++p)
                if (grid_->Columns()[p].DataField().compare(field, Qt::CaseInsensitive) == 0) {
                    caption = grid_->Columns()[p].Caption();
                    break;
                }
        return row_.arg(n) + QStringLiteral(", столбец «") + caption + QStringLiteral("»");
    }

private:
    QString row_;
    const forms::DataGrid* grid_;
};

void writeBlock(const PasteBlock& block, const PasteTarget& target, dao::Recordset& shared,
                const CellNames& where) {
    dao::Database::Transaction tx(*gDB);
    const std::unique_ptr<dao::Recordset> rows = shared.Clone();
    int existing = rows->RecordCount();
    if (existing > 0) rows->MoveFirst();
    for (int i = 0; i < block.rows.size(); ++i) {
        const bool appended = existing <= 0;
        if (appended)
            rows->AddNew();
        else
            rows->Edit();
        rows->SetValue("N", i + 1);
        for (int j = 0; j < block.width; ++j) {
            const QString& field = target.fields[j];
            const QString tooLarge = refusedText(where(i + 1, field)) +
                                     QStringLiteral(": число «%1» не умещается в этом столбце.")
                                         .arg(quoted(block.rows[i][j]));
            bool beyondDouble = false;
            const auto v = cellValue(rows->Type(field), block.rows[i][j], beyondDouble);
            if (beyondDouble) throw Refusal{tooLarge};
            if (!v) {
                if (!dao::IsNumericType(rows->Type(field))) continue;
                // Left as it was, the row would be half pasted, and the user never told.
                throw Refusal{refusedText(where(i + 1, field)) +
                              QStringLiteral(": «%1» — не число.").arg(quoted(block.rows[i][j]))};
            }
            try {
                rows->SetValue(field, *v);
            } catch (const dao::TextTooLong& e) {
                throw Refusal{dao::TooLongMessage(refusedText(where(i + 1, field)), e.length(), e.size())};
            } catch (const dao::Error&) {
                // The one failure a parsed number meets here: a field too small for it.
                throw Refusal{tooLarge};
            }
        }
        rows->SetValue("Key", gKey);
        // Rows without the direction would vanish from every view.
        if (appended && target.directional) rows->SetValue("Direction", gDirection);
        rows->Update();
        if (!appended) {
            rows->MoveNext();
            --existing;
        }
    }
    tx.commit();
}

// Text that is no block of cells: what a spreadsheet or a table copies holds no control
// characters other than TAB and the line ends. The first one found is named by the row
// and the column it stands in, as the block would be written.
std::optional<QString> notCells(const QString& text, const QStringList& fields,
                                const CellNames& where) {
    int row = 1, cell = 1;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text.at(k).unicode();
        if (c == u'\t') {
            ++cell;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && k + 1 < text.size() && text.at(k + 1) == u'\n') ++k;
            ++row;
            cell = 1;
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFFFD) {
            const QString place =
                cell <= fields.size() ? where(row, fields[cell - 1]) : where.cell(row, cell);
            return refusedText(
                QStringLiteral("в буфере обмена не ячейки таблицы, а текст с управляющими "
                               "знаками (знак %1: %2). Скопируйте ячейки таблицы и повторите.")
                    .arg(QStringLiteral("U+%1").arg(int(c), 4, 16, QLatin1Char('0')).toUpper(),
                         place));
        }
    }
    return std::nullopt;
}

// A text without a single TAB is one column of cells: taken when its cells are values
// of the first column, refused as prose otherwise.
std::optional<QString> proseInsteadOfColumn(const QString& text, const PasteBlock& block,
                                            const PasteTarget& target, const dao::Recordset& rows,
                                            const CellNames& where) {
    if (text.contains(u'\t') || target.fields.size() < 2) return std::nullopt;
    const QString& field = target.fields.front();
    const dao::FieldType type = rows.Type(field);
    if (!dao::IsNumericType(type)) return std::nullopt;
    for (int i = 0; i < block.rows.size(); ++i) {
        const QString& cell = block.rows[i].value(0);
        if (!cell.isEmpty() && !vb::ParseTypedNumber(cell))
            return refusedText(
                QStringLiteral("в буфере обмена не ячейки таблицы: в тексте нет ни одного знака "
                               "табуляции между ячейками, а «%1» (%2) — не число.")
                    .arg(quoted(cell), where(i + 1, field)));
    }
    return std::nullopt;
}

// Rows of different widths: cut or filled to the last row's width, cells would land
// in other columns than they were copied from, or not at all.
std::optional<QString> ragged(const PasteBlock& block) {
    for (int i = 1; i < block.cells.size(); ++i)
        if (block.cells[i] != block.cells[0])
            return refusedText(
                QStringLiteral("в строках блока разное число ячеек: в строке 1 — %1, "
                               "в строке %2 — %3. Скопируйте прямоугольную область "
                               "ячеек и повторите.")
                    .arg(block.cells[0])
                    .arg(i + 1)
                    .arg(block.cells[i]));
    return std::nullopt;
}

void refuseWith(const QString& text) {
    forms::MsgBox(text, forms::vbExclamation | forms::vbOKOnly, QStringLiteral("Вставка"));
}

}  // namespace

PasteBlock ParseBlock(const QString& text) {
    PasteBlock block;
    QStringList row(1);
    int lastWidth = 1;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar ch = text.at(k);
        if (ch == u'\t') {
            if (row.size() >= kMaxCells) {
                block.refused = true;
                return block;
            }
            row << QString();
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && k + 1 < text.size() && text.at(k + 1) == u'\n') ++k;
            if (block.rows.size() >= kMaxRows) {
                block.refused = true;
                return block;
            }
            lastWidth = static_cast<int>(row.size());
            block.cells << lastWidth;
            block.rows << row;
            row = QStringList(1);
        } else {
            row.last() += ch;
        }
    }
    block.width = lastWidth;
    for (QStringList& r : block.rows) {
        while (r.size() < block.width) r << QString();
        while (r.size() > block.width) r.removeLast();
    }
    return block;
}

PasteTarget TargetOf(const state::TableDescription& table) {
    const state::PasteRule& rule = table.paste;
    if (rule.table == PasteTable::None) return {};
    int width = static_cast<int>(rule.fields.size());
    if (rule.width == state::PasteWidth::Points) width = gPointOnCount;
    if (rule.width == state::PasteWidth::TwoPerPoint) width = 2 * gPointOnCount;
    return {rule.fields, width, table.directional};
}

void PasteData() {
    // The forecast holds the job's key at 0: nothing may be written under it.
    if (ForecastRunning() || !gDB) return;
    const std::optional<QString> text = forms::clipboard().GetText();
    if (!text) return;
    shell::MainWindow* m = shell::Main();
    QWidget* child = m ? m->CurrentChild() : nullptr;
    // The data table windows say which table they show; its description, which table
    // takes a block and where its shared rows are.
    const shell::ChildWindow* window = child ? shell::AsChildWindow(child) : nullptr;
    const state::TableDescription* described = window ? window->Table() : nullptr;
    const PasteTable table = described ? described->paste.table : PasteTable::None;
    const PasteTarget target = described ? TargetOf(*described) : PasteTarget{};
    const CellNames where(table, window ? window->Grid() : nullptr);
    if (const auto why = notCells(*text, target.fields, where)) {
        refuseWith(*why);
        return;
    }
    const PasteBlock block = ParseBlock(*text);
    if (block.refused) {
        refuse();
        return;
    }
    RecordsetPtr* shared = table != PasteTable::None ? described->rows : nullptr;
    if (!child || target.fields.isEmpty() || !shared || !*shared) return;
    if (block.width > target.maxWidth) {
        refuse();
        return;
    }
    if (const auto why = ragged(block)) {
        refuseWith(*why);
        return;
    }
    if (const auto why = proseInsteadOfColumn(*text, block, target, **shared, where)) {
        refuseWith(*why);
        return;
    }
    try {
        writeBlock(block, target, **shared, where);
    } catch (const Refusal& r) {
        refuseWith(r.text);
    } catch (const dao::Error& e) {
        refuseWith(QStringLiteral("Данные не вставлены, таблица не изменена.\r\n") + e.message());
    }
    if (forms::DataControl* data = window->Data()) data->Refresh();
    if (table == PasteTable::Vectors || table == PasteTable::Mode) frame::Announce(frame::Cause::Pasted);
}

}  // namespace exchange
