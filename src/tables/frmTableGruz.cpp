#include "tables/frmTableGruz.h"

#include <QMetaObject>
#include <cmath>
#include <limits>

#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/MsgBox.h"
#include "tables/Calculations.h"

namespace {

enum Column { ColN, ColP, ColMassa, ColF, ColPrim };

// A typed cell as it is written: the plane and the note never empty, the mass and
// the angle always numbers.
QString withDefault(int col, const QString& text) {
    switch (col) {
        case ColP: return text.isEmpty() ? QStringLiteral("?") : text;
        case ColMassa:
        case ColF: return vb::TypedNumberText(text);
        case ColPrim: return text.isEmpty() ? QStringLiteral("-") : text;
        default: return text;
    }
}

bool hasRun(const RecordsetPtr& rs, int n) {
    if (!rs) return false;
    // A clone, so the search leaves the shared recordset's row alone.
    auto c = rs->Clone();
    c->FindFirst(QStringLiteral("N=?"), {n});
    return !c->NoMatch();
}

}  // namespace

frmTableGruz::frmTableGruz()
    : Form(&gTableGruzLoaded, Definition{state::kTableGruz}) {
    datData->setDatabase(gDB);
    InitGrid();
}

QString frmTableGruz::RecordSourceText() const {
    // The forecast's pseudo weights stay hidden; a weight without a note is a weight.
    return QStringLiteral(
               "SELECT * FROM Gruz WHERE Key=%1 And (Prim Is Null Or Prim<>'Режим') ORDER BY N")
        .arg(ShownKey());
}

QString frmTableGruz::RunNumberFault(const QString& typed) {
    // Only a whole number is a run: it is searched as a number, never as the text typed.
    const std::optional<double> d = vb::ParseNumber(typed);
    if (!d || *d != std::floor(*d) || std::fabs(*d) > std::numeric_limits<int32_t>::max())
        return QStringLiteral("Значение должно быть номером режима.");
    const int n = static_cast<int>(*d);
    if (n <= 1) return QStringLiteral("Значение должно быть больше единицы.");
    if (!hasRun(rsVectors, n))
        return QStringLiteral("Для данного режима отсутствуют значения в таблице векторов!");
    if (hasRun(rsGruz, n)) return QStringLiteral("Для данного режима уже установлен груз.");
    return QString();
}

void frmTableGruz::CheckCell(int col, const QVariant&, QString& text, bool& cancel) {
    if (col == ColN) {
        const QString fault = RunNumberFault(text);
        if (!fault.isEmpty()) {
            forms::MsgBox(fault, forms::vbExclamation | forms::vbOKOnly, QStringLiteral("Внимание"));
            cancel = true;
            return;
        }
    }
    for (int other = ColP; other <= ColPrim; ++other) {
        if (other == col) continue;
        forms::GridColumn& c = dbGrid->Columns()[other];
        const QString current = c.Text();
        const QString wanted = withDefault(other, current);
        if (wanted != current) c.setText(wanted);
    }
    text = withDefault(col, text);
}

bool frmTableGruz::StampRow(dao::Recordset& rs) {
    // A weight is nothing without its run: a row whose run number was refused or
    // never typed stays unwritten, the cursor back on the run number.
    if (!dao::IsNull(rs.Value(QStringLiteral("N")))) return true;
    forms::MsgBox(QStringLiteral("Значение должно быть номером режима."),
                  forms::vbExclamation | forms::vbOKOnly, QStringLiteral("Внимание"));
    QMetaObject::invokeMethod(
        dbGrid,
        [g = dbGrid] {
            if (g->pendingRow() >= 0) g->setCurrentCell(g->pendingRow(), ColN);
        },
        Qt::QueuedConnection);
    return false;
}
