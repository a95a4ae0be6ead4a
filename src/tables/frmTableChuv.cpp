#include "tables/frmTableChuv.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

#include "calc/Sensitivity.h"
#include "dao/Vb.h"
#include "forms/MsgBox.h"
#include "shell/MainWindow.h"
#include "shell/WindowUtils.h"
#include "tables/Calculations.h"
#include "tables/frmEditDataChuv.h"

namespace {

enum Column { ColDate = 0, ColMen = 5, ColN = 6, ColP = 7, ColDirection = 8, ColStatus = 25 };

const QString kSelect = QStringLiteral(
    "SELECT Config.Name1 As Name1, Config.Name2 As Name2, Config.Name3 As Name3, Config.Name4 As "
    "Name4, Config.Name5 As Name5, Config.Name6 As Name6, Config.Name7 As Name7, Config.Name8 As "
    "Name8, Config.Date As [Date], Stancia.Name As Stancia, Agregat.Name As Agregat, Type.Name As "
    "TypeAgr, Config.Remark As Remark, Men.Name As Men, Chuv.P As P, Chuv.N As N, "
    "Direction.Name As Direction, "
    "Chuv.A1 As A1, Chuv.F1 As F1, Chuv.A2 As A2, Chuv.F2 As F2, Chuv.A3 As A3, Chuv.F3 As F3, "
    "Chuv.A4 As A4, Chuv.F4 As F4, Chuv.A5 As A5, Chuv.F5 As F5, Chuv.A6 As A6, Chuv.F6 As F6, "
    "Chuv.A7 As A7, Chuv.F7 As F7, Chuv.A8 As A8, Chuv.F8 As F8, Chuv.Status As Status, Chuv.Key "
    "As [Key], Chuv.rowid As ChuvRow ");
const QString kJoins = QStringLiteral(
    "FROM (((((Config INNER JOIN Stancia ON Config.Stancia = Stancia.Code) INNER JOIN Agregat ON "
    "Config.Agregat = Agregat.Code) INNER JOIN Type ON Config.Type = Type.Code) INNER JOIN Men ON "
    "Config.Men = Men.Code) INNER JOIN Chuv ON Config.Key = Chuv.Key) INNER JOIN Direction ON "
    "Chuv.Direction = Direction.Code ");
// The filters are values, bound; a name with an apostrophe needs no quoting.
const QString kWhere = QStringLiteral(
    "WHERE Stancia.Name Like ? AND Agregat.Name Like ? AND Type.Name Like ? AND Men.Name Like ? ");

}  // namespace

frmTableChuv::frmTableChuv()
    : Form(&gTableChuvLoaded, Definition{state::kTableChuv}) {
    dbGrid->setBackColor(QColor(Qt::white));
    dbGrid->setAllowAddNew(false);

    dbGrid->BeforeColEdit = [this](int, bool& cancel) {
        if (!MainView() || !currentRowIsComputed()) return;
        forms::MsgBox(QStringLiteral("Данную строку нельзя редактировать, так как она расчетная."),
                      forms::vbExclamation, QStringLiteral("Редактирование"));
        cancel = true;
    };
    dbGrid->BeforeDelete = [this](bool& cancel) {
        if (!MainView() || !currentRowIsComputed()) return;
        forms::MsgBox(QStringLiteral("Данную строку нельзя удалить, так как она расчетная."),
                      forms::vbExclamation, QStringLiteral("Удаление"));
        cancel = true;
    };
    connect(dbGrid, &forms::DataGrid::HeadClick, this, &frmTableChuv::dbGrid_HeadClick);
    connect(dbGrid, &forms::DataGrid::MouseUp, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint& pos) { dbGrid_MouseUp(b, pos); });
    connect(datData, &forms::DataControl::Reposition, this, &frmTableChuv::datData_Reposition);
    connect(&shell::ChildEvents::instance(), &shell::ChildEvents::ChildActivated, this,
            [this](QWidget* child) {
                if (child == this) SetFilterEnabled(true);
            });

    datData->setDatabase(gDB);
    InitGrid();
}

frmTableChuv::~frmTableChuv() = default;

bool frmTableChuv::MainView() const {
    return gChuvMainView;
}

QString frmTableChuv::RecordSourceText() const {
    return QStringLiteral("SELECT * FROM Chuv WHERE Key=%1 AND Direction=%2 ORDER BY N")
        .arg(ShownKey())
        .arg(ShownDirection());
}

forms::RecordSource frmTableChuv::ExtendedSource(const QString& order) {
    return {kSelect + kJoins + kWhere + QStringLiteral("ORDER BY ") + order,
            {gFilterStancia, gFilterAgregat, gFilterType, gFilterMen}};
}

QString frmTableChuv::SortKey(int col) {
    static const char* const keys[] = {"Date", "Stancia", "Agregat", "TypeAgr", "Remark", "Men", nullptr, "Chuv.P"};
    if (col < 0 || col > ColP || !keys[col]) return QString();
    return QString::fromLatin1(keys[col]);
}

void frmTableChuv::showColumns(bool mainView) {
    forms::GridColumns& c = dbGrid->Columns();
    for (int i = ColDate; i <= ColMen; ++i) c[i].setVisible(!mainView);
    c[ColN].setVisible(mainView);
    c[ColDirection].setVisible(!mainView);
}

void frmTableChuv::InitGrid() { ShowRows(true); }

void frmTableChuv::ShowRows(bool compute) {
    const bool mainView = MainView();
    showColumns(mainView);
    if (mainView) {
        shell::SetGridColumns(this);
        dbGrid->setMarqueeStyle(forms::dbgFloatingEditor);
        dbGrid->setHeaderLines(0);
        // Nothing typed here while the forecast holds the scratch key.
        const bool editable = !tables::ForecastRunning();
        dbGrid->setAllowAddNew(editable);
        dbGrid->setAllowUpdate(editable);
        dbGrid->setAllowDelete(editable);
        PointAtShownRows();
        // Brings the computed rows up to date and refreshes this window; during the
        // forecast the coefficients are the forecast's own and only the rows change.
        // Computed before the window was pointed here, they are read now.
        if (compute) tables::AccountChuv();
        if (!compute || gKey == 0 || !datData->Recordset()) datData->Refresh();
        // Keys typed as the rows appear start a hand row: never over the first set.
        dbGrid->goToNewRow();
    } else {
        dbGrid->commitPendingRow();
        for (int i = 1; i <= 8; ++i) {
            dbGrid->Columns().Find(QStringLiteral("A%1").arg(i))->setVisible(true);
            dbGrid->Columns().Find(QStringLiteral("F%1").arg(i))->setVisible(true);
        }
        dbGrid->setMarqueeStyle(forms::dbgHighlightRow);
        // The point captions are the current row's job's: the rows must not move under
        // the pointer when a click brings longer names.
        dbGrid->setHeaderLines(2);
        dbGrid->setAllowAddNew(false);
        dbGrid->setAllowUpdate(false);
        dbGrid->setAllowDelete(false);
        dbGrid_HeadClick(ColDate);
        // Also when the export opens the window: it shows its point names from the start.
        nameColumns();
        fitToEveryRow();
    }
    shown_ = mainView ? &state::kTableChuv : &state::kTableChuvAll;
    setWindowTitle(state::WindowCaption(*shown_));
    SetFilterEnabled(true);
}

void frmTableChuv::showEvent(QShowEvent* e) {
    Form::showEvent(e);
    if (!MainView()) fitToEveryRow();
}

void frmTableChuv::SetFilterEnabled(bool enable) {
    if (shell::MainWindow* m = shell::Main()) m->EnableFilterCommands(enable && !MainView());
}

void frmTableChuv::dbGrid_HeadClick(int col) {
    if (MainView()) return;
    const QString key = SortKey(col);
    if (key.isEmpty()) return;
    // Each click turns the order of the previous one round, whatever column it sorted.
    const QString current = datData->RecordSource();
    const bool desc = !(current.isEmpty() || current.right(4) == QLatin1String("Desc"));
    datData->setRecordSource(ExtendedSource(desc ? key + QStringLiteral(" Desc") : key));
    datData->Refresh();
}

void frmTableChuv::datData_Reposition() {
    if (gExportLoaded || MainView()) return;
    nameColumns();
}

void frmTableChuv::nameColumns() {
    dao::Recordset* rs = datData->Recordset();
    if (!rs || rs->RecordCount() == 0 || rs->Eof() || rs->Bof()) return;
    // The main view's rows, still held while the view switches over, carry no names.
    if (!rs->HasField(QStringLiteral("Name1"))) return;
    for (int i = 1; i <= 8; ++i) {
        const QString name = rs->Value(QStringLiteral("Name%1").arg(i)).toString();
        dbGrid->Columns().Find(QStringLiteral("A%1").arg(i))->setCaption(name + QStringLiteral(" (A)"));
        dbGrid->Columns().Find(QStringLiteral("F%1").arg(i))->setCaption(name + QStringLiteral(" (Ф)"));
    }
}

namespace {

// The width a point caption needs on the header's two lines: broken at the space
// nearest its middle, as the header breaks it.
int twoLineWidth(const QString& caption, const QFontMetrics& fm) {
    int best = fm.horizontalAdvance(caption);
    for (qsizetype i = caption.indexOf(u' '); i > 0; i = caption.indexOf(u' ', i + 1))
        best = std::min(best, std::max(fm.horizontalAdvance(caption.left(i)),
                                       fm.horizontalAdvance(caption.mid(i + 1))));
    return best;
}

}  // namespace

void frmTableChuv::fitToEveryRow() {
    dao::Recordset* shown = datData->Recordset();
    if (!shown || !shown->HasField(QStringLiteral("Name1"))) return;
    // The point captions are those of the current row's job, and a description is as
    // long as its author made it: the columns are as wide as the longest of all rows
    // needs, so nothing is cut whichever row is current (a restored layout included).
    QFont bold = dbGrid->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics header(bold), cells(dbGrid->font());
    const int margin =
        2 * dbGrid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, dbGrid) + 12;
    constexpr int kWidest = 360;  // a description beyond it is cut, not the window
    std::vector<int> points(9, 0);
    int remark =
        header.horizontalAdvance(dbGrid->Columns().Find(QStringLiteral("Remark"))->Caption());
    const auto rows = shown->Clone();
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        for (int i = 1; i <= 8; ++i) {
            const QString name = rows->Value(QStringLiteral("Name%1").arg(i)).toString();
            points[i] = std::max({points[i], twoLineWidth(name + QStringLiteral(" (A)"), header),
                                  twoLineWidth(name + QStringLiteral(" (Ф)"), header)});
        }
        remark = std::max(
            remark, cells.horizontalAdvance(rows->Value(QStringLiteral("Remark")).toString()));
    }
    const auto widen = [&](forms::GridColumn* c, int px) {
        px = std::min(px + margin, kWidest);
        if (c && vb::TwipsToPixels(c->Width()) < px) c->setWidth(vb::PixelsToTwips(px));
    };
    for (int i = 1; i <= 8; ++i) {
        widen(dbGrid->Columns().Find(QStringLiteral("A%1").arg(i)), points[i]);
        widen(dbGrid->Columns().Find(QStringLiteral("F%1").arg(i)), points[i]);
    }
    widen(dbGrid->Columns().Find(QStringLiteral("Remark")), remark);
}

void frmTableChuv::dbGrid_MouseUp(Qt::MouseButton button, const QPoint& pos) {
    if (button != Qt::RightButton || MainView()) return;
    shell::MainWindow* m = shell::Main();
    if (!m) return;
    // The menu acts on the row under the pointer, whatever row was current before.
    const QModelIndex under = dbGrid->indexAt(dbGrid->viewport()->mapFrom(dbGrid, pos));
    if (under.isValid() && under.row() < dbGrid->RecordCount() && under.row() != dbGrid->Row())
        dbGrid->setCurrentCell(under.row(), under.column());
    dao::Recordset* rs = datData->Recordset();
    const bool hand = rs && !rs->Eof() && !rs->Bof() &&
                      rs->Value("Status").toString() == calc::kStatusManual;
    m->SetSensitivityRowCommands(hand);
    m->ShowPopup(shell::MainWindow::Popup::Sensitivity, dbGrid->mapToGlobal(pos));
}

bool frmTableChuv::currentRowIsComputed() const {
    // The new-row line has no row: nothing to protect there.
    const forms::GridColumn& status = dbGrid->Columns()[ColStatus];
    return status.Value().toString() == calc::kStatusComputed;
}

void frmTableChuv::CheckCell(int col, const QVariant&, QString& text, bool&) {
    if (col != ColP) text = vb::TypedNumberText(text);
}

bool frmTableChuv::StampRow(dao::Recordset& rs) {
    // A hand row belongs to a real job: never to the forecast's scratch key.
    if (ShownKey() == 0) return false;
    rs.SetValue("Status", calc::kStatusManual);
    return true;
}

void frmTableChuv::AddData() {
    gChuvEdit = false;
    frmEditDataChuv::Show();
}

void frmTableChuv::EditData() {
    gChuvEdit = true;
    frmEditDataChuv::Show();
}

void frmTableChuv::DeleteData() {
    dao::Recordset* rs = datData->Recordset();
    if (!rs || rs->Eof() || rs->Bof() || !rs->HasField(QStringLiteral("ChuvRow"))) return;
    // The question names the set, so that a set the user did not mean is not deleted.
    const QVariant date = rs->Value(QStringLiteral("Date"));
    const QString set =
        QStringLiteral("Набор: %1, «%2», плоскость «%3», режим %4.\r\n")
            .arg(dao::IsNull(date) ? QStringLiteral("без даты") : vb::DateText(date.toDateTime()),
                 rs->Value(QStringLiteral("Remark")).toString(),
                 rs->Value(QStringLiteral("P")).toString(),
                 rs->Value(QStringLiteral("N")).toString());
    if (forms::MsgBox(
            QStringLiteral("Данные из таблицы чувствительностей будут удалены безвозвратно.\r\n") +
                set + QStringLiteral("Вы действительно желаете удалить данные ?"),
            forms::vbYesNo | forms::vbQuestion, QStringLiteral("Удаление")) != forms::vbYes)
        return;
    // Exactly the row shown, by its row id: equal values elsewhere are another set.
    gDB->Execute(QStringLiteral("DELETE FROM Chuv WHERE rowid=?"), {rs->Value("ChuvRow")});
    if (gDB->RecordsAffected() == 0) {
        forms::MsgBox(QStringLiteral("Ошибка в поиске"), forms::vbCritical, QStringLiteral("Удаление"));
        return;
    }
    datData->Refresh();
}
