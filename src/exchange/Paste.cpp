#include "exchange/Paste.h"

#include <optional>

#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/Clipboard.h"
#include "forms/DataControl.h"
#include "forms/MsgBox.h"
#include "shell/CommandRegistry.h"
#include "shell/Windows.h"
#include "state/Job.h"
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

QStringList numbered(const char* prefix, int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i) list << QLatin1String(prefix) + QString::number(i);
    return list;
}

RecordsetPtr* sharedRows(const QString& caption) {
    if (caption == u"Таблица векторов") return &rsVectors;
    if (caption == u"Таблица режимов") return &rsMode;
    if (caption == u"Таблица грузов") return &rsGruz;
    if (caption == u"Таблица скоростей") return &rsSpeed;
    if (caption == u"Таблица НЧ") return &rsLowFreq;
    if (caption == u"Таблица ВЧ") return &rsHighFreq;
    return nullptr;
}

// A cell as its field takes it; nullopt when the field cannot (the field is left as it
// is). Numbers read in the Russian form, a decimal point accepted as well.
std::optional<QVariant> cellValue(dao::FieldType type, const QString& cell) {
    const QString text = cell.isEmpty() ? QStringLiteral("0") : cell;
    if (type == dao::FieldType::Text) return QVariant(text);
    if (!dao::IsNumericType(type)) return std::nullopt;
    const std::optional<double> n = vb::ParseTypedNumber(text);
    if (!n) return std::nullopt;
    try {
        switch (type) {
            case dao::FieldType::Byte:
            case dao::FieldType::Integer:
            case dao::FieldType::Long:
                return QVariant(vb::CLng(*n));
            default:
                return QVariant(*n);
        }
    } catch (const vb::Overflow&) {
        return std::nullopt;
    }
}

void writeBlock(const PasteBlock& block, const PasteTarget& target, dao::Recordset& shared) {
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
            if (const auto v = cellValue(rows->Type(field), block.rows[i][j]))
                rows->SetValue(field, *v);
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

PasteTarget TargetOf(const QString& caption) {
    if (caption == u"Таблица векторов") {
        QStringList fields;
        for (int i = 1; i <= 8; ++i)
            fields << QStringLiteral("A%1").arg(i) << QStringLiteral("F%1").arg(i);
        return {fields, 2 * gPointOnCount, true};
    }
    if (caption == u"Таблица режимов") return {numbered("Param", kMaxCells), kMaxCells, false};
    if (caption == u"Таблица грузов")
        return {{QStringLiteral("P"), QStringLiteral("Massa"), QStringLiteral("F"),
                 QStringLiteral("Prim")},
                4,
                false};
    if (caption == u"Таблица скоростей" || caption == u"Таблица НЧ" || caption == u"Таблица ВЧ")
        return {numbered("P", 8), gPointOnCount, true};
    return {};
}

void PasteData() {
    // The forecast holds the job's key at 0: nothing may be written under it.
    if (ForecastRunning() || !gDB) return;
    const std::optional<QString> text = forms::clipboard().GetText();
    if (!text) return;
    const PasteBlock block = ParseBlock(*text);
    if (block.refused) {
        refuse();
        return;
    }
    shell::MainWindow* m = shell::Main();
    QWidget* child = m ? m->CurrentChild() : nullptr;
    if (!child) return;
    const QString caption = child->windowTitle();
    const PasteTarget target = TargetOf(caption);
    RecordsetPtr* shared = sharedRows(caption);
    if (target.fields.isEmpty() || !shared || !*shared) return;
    if (block.width > target.maxWidth) {
        refuse();
        return;
    }
    try {
        writeBlock(block, target, **shared);
    } catch (const dao::Error& e) {
        forms::MsgBox(QStringLiteral("Данные не вставлены:\r\n") + e.message(),
                      forms::vbExclamation | forms::vbOKOnly, QStringLiteral("Вставка"));
    }
    if (auto* data = child->findChild<forms::DataControl*>(QStringLiteral("datData")))
        data->Refresh();
    if ((caption == u"Таблица векторов" || caption == u"Таблица режимов") && gViewModeLoaded)
        frame::RunRefreshHook(frame::RefreshOrder::ViewMode);
}

}  // namespace exchange
