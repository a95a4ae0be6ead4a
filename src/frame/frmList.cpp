/*
 * Shows the jobs of the database as a table or a tree and runs the commands on them. Both views
 * draw on the one recordset of datConfig: SortTable queries it, and the tree is made from the same
 * rows only when needed. Commands on a chosen job go through selectedKey, which turns the visible
 * view's selection into the recordset's current row and a job key; ReadData copies that row into
 * the global header. Commands that overwrite the header keep a copy to put back on cancel or
 * failure. EnabledButton has to follow SortTable, to recount the rows and set the buttons.
 */
#include "frame/frmList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>

#include "dao/JetSql.h"
#include "dao/Vb.h"
#include "forms/Dialogs.h"
#include "forms/MsgBox.h"
#include "state/JobOps.h"
#include "frame/Program.h"
#include "frame/RecentJobs.h"
#include "frame/frmFilter.h"
#include "frame/frmMain.h"
#include "frame/frmOpis.h"
#include "frame/frmWait.h"
#include "state/Job.h"
#include "state/Settings.h"

namespace {

const QString kViewTable = QStringLiteral("Таблица");
const QString kViewTree = QStringLiteral("Дерево");
const QString kSortList = QStringLiteral("SortList");
const QString kViewList = QStringLiteral("ViewList");

// One column of the table; the width is in pixels and is turned into twips for the grid.
struct ListColumn {
    const char16_t* caption;
    const char* field;
    int width;
};
// The order is shared with the status bar: panel i is named after column i and takes its width,
// and the tips and OutStatusBar address the panels by these same positions.
constexpr std::array<ListColumn, 6> kColumns = {{{u"Дата", "Date", 130},
                                                 {u"Станция", "Stancia", 140},
                                                 {u"Агрегат", "Agregat", 90},
                                                 {u"Тип", "TypeAgr", 100},
                                                 {u"Описание", "Remark", 200},
                                                 {u"Специалист", "Men", 110}}};

// Node keys and images of the tree, by level.
const QString kStationKey = QStringLiteral("Stancia");
const QString kUnitKey = QStringLiteral("Agregat");
// The prefix tells the levels apart: the job with key 17 carries "Key17", and neither of the other
// two prefixes begins with "Key". A new prefix must keep that true.
const QString kJobKey = QStringLiteral("Key");
constexpr int kNodeKeyRole = Qt::UserRole;
// The gap Qt's status bar leaves between its widgets.
constexpr int kStatusBarGap = 6;

// A job's node writes its text only when the tree shows it, from the parts the list's
// rows share: a tree of thousands of jobs holds no text, key or picture per job.
class JobItem : public QTreeWidgetItem {
public:
    JobItem(QTreeWidgetItem* unit, const frame::TreeJobNode& job, const QIcon& icon)
        : QTreeWidgetItem(unit, UserType), job_(job), icon_(icon) {}

    QVariant data(int column, int role) const override {
        if (column != 0) return QTreeWidgetItem::data(column, role);
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return job_.Text();
            case Qt::DecorationRole:
                return icon_;
            case kNodeKeyRole:
                return kJobKey + QString::number(job_.key);
            default:
                return QTreeWidgetItem::data(column, role);
        }
    }

private:
    // Both are references, so the owner's tree_ must not be cleared or refilled, nor jobIcon_
    // destroyed, while a node is still in the view.
    const frame::TreeJobNode& job_;
    const QIcon& icon_;
};

frmList::MergeHandler& mergeHandler() {
    static frmList::MergeHandler h;
    return h;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog Qt makes push buttons auto-default, so that Enter would press one of them; here
    // Enter must not start a command by itself.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

frmList::frmList(QWidget* owner) : Form(nullptr, owner) {
    setObjectName(QStringLiteral("frmList"));
    resize(960, 480);

    datConfig = new forms::DataControl(this);
    datConfig->setObjectName(QStringLiteral("datConfig"));
    datConfig->setDatabase(gDB);
    dbGrid = new forms::DataGrid(this);
    dbGrid->setObjectName(QStringLiteral("dbGrid"));
    dbGrid->setAllowAddNew(false);
    dbGrid->setAllowUpdate(false);
    dbGrid->setAllowDelete(false);
    dbGrid->setRecordSelectors(false);
    dbGrid->setMarqueeStyle(forms::dbgHighlightRow);
    dbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    dbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbGrid->horizontalHeader()->setHighlightSections(false);
    for (const ListColumn& c : kColumns)
        dbGrid->Columns()
            .Add(QString::fromUtf16(c.caption), QLatin1String(c.field),
                 c.field == std::string_view("Date") ? QStringLiteral("Long Date") : QString())
            .setWidth(vb::PixelsToTwips(c.width));
    dbGrid->setDataSource(datConfig);

    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* views = new QStackedWidget(this);
    views->addWidget(dbGrid);
    views->addWidget(TreeView);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusBar->setCursor(Qt::PointingHandCursor);
    // The date and the remark have no filter, hence no tip.
    const std::array<const char16_t*, 6> tips = {
        nullptr, u"Фильтр: Станция",   u"Фильтр: Агрегат", u"Фильтр: Тип агрегата",
        nullptr, u"Фильтр: Специалист"};
    for (int i = 0; i < 6; ++i) {
        Panels[i] = new QLabel(StatusBar);
        Panels[i]->setObjectName(QLatin1String(kColumns[i].field));
        Panels[i]->setFrameShape(QFrame::Panel);
        Panels[i]->setFrameShadow(QFrame::Sunken);
        if (tips[i]) Panels[i]->setToolTip(QString::fromUtf16(tips[i]));
        Panels[i]->installEventFilter(this);
        StatusBar->addWidget(Panels[i]);
    }

    cmdOpen = button(this, "cmdOpen", QStringLiteral("&Открыть"));
    cmdNew = button(this, "cmdNew", QStringLiteral("&Создать"));
    cmdDel = button(this, "cmdDel", QStringLiteral("&Удалить"));
    cmdEdit = button(this, "cmdEdit", QStringLiteral("&Изменить"));
    cmdCopy = button(this, "cmdCopy", QStringLiteral("&Копировать"));
    cmdAdd = button(this, "cmdAdd", QStringLiteral("&Добавить"));
    cmdFilter = button(this, "cmdFilter", QStringLiteral("&Фильтр"));
    cmdView = button(this, "cmdView", kViewTree);
    cmdHelp = button(this, "cmdHelp", QStringLiteral("&Помощь"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Закрыть"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdOpen, cmdNew, cmdDel, cmdEdit, cmdCopy, cmdAdd, cmdFilter, cmdView})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdCancel);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(views, 1);
    left->addWidget(StatusBar);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(buttons);

    connect(cmdOpen, &QPushButton::clicked, this, &frmList::cmdOpen_Click);
    connect(cmdNew, &QPushButton::clicked, this, &frmList::cmdNew_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmList::cmdDel_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmList::cmdEdit_Click);
    connect(cmdCopy, &QPushButton::clicked, this, &frmList::cmdCopy_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmList::cmdAdd_Click);
    connect(cmdFilter, &QPushButton::clicked, this, &frmList::cmdFilter_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmList::cmdHelp_Click);
    connect(cmdView, &QPushButton::clicked, this, &frmList::cmdView_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(dbGrid, &forms::DataGrid::HeadClick, this, &frmList::dbGrid_HeadClick);
    connect(dbGrid, &forms::DataGrid::ColResize, this, &frmList::SizeStatusBar);
    connect(dbGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmList::updateJobButtons);
    connect(dbGrid, &forms::DataGrid::DblClick, this, [this] {
        if (jobCount_ != 0 && selectedKey() != 0) cmdOpen_Click();
    });
    connect(TreeView, &QTreeWidget::itemSelectionChanged, this, &frmList::TreeClickRule);
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (!item || !item->data(0, kNodeKeyRole).toString().startsWith(kJobKey)) return;
        TreeView->setCurrentItem(item);
        if (selectedKey() != 0) cmdOpen_Click();
    });

    // The stored sort goes through ValidSort before it becomes part of the query.
    sort_ =
        frame::ValidSort(settings::GetSetting(settings::kConfig, kSortList, frame::kDefaultSort));
    SortTable();
    // Any stored value other than the table's name opens the tree; a missing setting gives the
    // table. SortTable must have run by now, since showView builds the tree from the loaded rows.
    showView(settings::GetSetting(settings::kConfig, kViewList, kViewTable) != kViewTable);
    SizeStatusBar();
    OutStatusBar();
}

// The members, tree_ among them, are destroyed before the base class deletes the child widgets, so
// the nodes have to go first.
frmList::~frmList() {
    // The job nodes point into the window's own tree of texts.
    TreeView->clear();
}

frmList* frmList::ShowModeless() {
    frmList* l = forms::instance<frmList>();
    l->show();
    return l;
}

// There is one list at a time: an open one is only brought to the front, and the call then returns
// at once instead of waiting for it to close.
void frmList::ShowModal(QWidget* owner) {
    if (frmList* open = forms::existing<frmList>()) {
        forms::bringToFront(open);
        return;
    }
    auto* l = new frmList(owner);
    l->exec();  // the list deletes itself as it closes
}

void frmList::InstallCommands() {
    shell::WindowProcedures& p = shell::Procedures();
    p.frmOpis.EditOpenJob = [] { frmOpis::EditOpenJob(nullptr); };
    p.frmFilter.ShowModal = [] { frmFilter::ShowModal(forms::existing<frmMain>()); };
}

void frmList::SetMergeHandler(MergeHandler handler) { mergeHandler() = std::move(handler); }

// Asks for the explicit hidden flag, not isVisible(), which would be false for both views until
// the window itself is shown, as in the constructor.
bool frmList::TreeShown() const { return !TreeView->isHidden(); }

// --- Building the list --------------------------------------------------------------

void frmList::SortTable() {
    datConfig->setDatabase(gDB);
    datConfig->setRecordSource(frame::JobListSql(sort_), frame::JobListParams());
    // The rows must be fresh before the tree is built, as buildTree reads this recordset and makes
    // no query of its own.
    datConfig->Refresh();

    // Only the view shown is built: a list of thousands of jobs shown as a table never
    // pays for the tree. The tree is built when it is shown or asked for.
    const QSet<QString> expanded = expandedNodes();
    const int scrolled = TreeView->verticalScrollBar()->value();
    TreeView->clear();
    // With the table shown the tree stays empty until Tree() builds it; the opened nodes collected
    // above are then not restored, and it starts collapsed.
    treeBuilt_ = false;
    if (TreeShown()) {
        buildTree();
        // After a copy or a delete the user goes on where he was: the stations and units
        // he had opened stay open.
        expandNodes(expanded);
        TreeView->verticalScrollBar()->setValue(scrolled);
    }
    afterRebuild();
}

// Stations and units are known by their texts: the node keys are counted afresh at
// every rebuild.
static QString nodePath(const QTreeWidgetItem* item) {
    // A unit's path is its station's text, a separator and its own text, so units of the same name
    // under two stations stay distinct.
    return item->parent() ? item->parent()->text(0) + QChar(u'\x1f') + item->text(0) : item->text(0);
}

// Units opened inside a collapsed station are not remembered, since the walk skips such a station
// whole.
QSet<QString> frmList::expandedNodes() const {
    QSet<QString> paths;
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* station = TreeView->topLevelItem(i);
        if (!station->isExpanded()) continue;
        paths.insert(nodePath(station));
        for (int k = 0; k < station->childCount(); ++k)
            if (station->child(k)->isExpanded()) paths.insert(nodePath(station->child(k)));
    }
    return paths;
}

void frmList::expandNodes(const QSet<QString>& paths) {
    if (paths.isEmpty()) return;
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* station = TreeView->topLevelItem(i);
        if (!paths.contains(nodePath(station))) continue;
        station->setExpanded(true);
        for (int k = 0; k < station->childCount(); ++k)
            if (paths.contains(nodePath(station->child(k)))) station->child(k)->setExpanded(true);
    }
}

// A late build ends as afterRebuild leaves a fresh one: with no node selected or current.
QTreeWidget* frmList::Tree() {
    if (!treeBuilt_) {
        buildTree();
        TreeView->clearSelection();
        TreeView->setCurrentItem(nullptr);
    }
    return TreeView;
}

void frmList::buildTree() {
    // Set before the work, so a build that fails is not tried again until the next SortTable; the
    // user gets its message once.
    treeBuilt_ = true;
    // The nodes must go before tree_ is emptied, because they hold references into it.
    TreeView->clear();
    tree_.clear();
    const QStyle* st = style();
    const QIcon stationIcon = st->standardIcon(QStyle::SP_DriveHDIcon);
    const QIcon unitIcon = st->standardIcon(QStyle::SP_DirIcon);
    jobIcon_ = st->standardIcon(QStyle::SP_FileIcon);
    try {
        // The list's rows are the tree's: sorted here rather than queried again.
        const dao::Recordset* rows = datConfig->Recordset();
        // From here on tree_ must keep its contents in place: the job nodes made below refer to
        // its elements directly.
        if (rows) tree_ = frame::JobTreeOfList(*rows, true);
        // Made apart and put in at once: the view takes them in one step, not one by one.
        QList<QTreeWidgetItem*> top;
        top.reserve(static_cast<qsizetype>(tree_.size()));
        // Both counters run through the whole tree, and m does not start again at each station:
        // two stations with two units and one give Agregat1, Agregat2 and Agregat3.
        int n = 0, m = 0;
        for (const frame::TreeStationNode& station : tree_) {
            auto* s = new QTreeWidgetItem(QStringList{station.name});
            s->setData(0, kNodeKeyRole, kStationKey + QString::number(++n));
            s->setIcon(0, stationIcon);
            for (const frame::TreeUnitNode& unit : station.units) {
                auto* u = new QTreeWidgetItem(s, QStringList{unit.text});
                u->setData(0, kNodeKeyRole, kUnitKey + QString::number(++m));
                u->setIcon(0, unitIcon);
                for (const frame::TreeJobNode& job : unit.jobs) new JobItem(u, job, jobIcon_);
            }
            top.push_back(s);
        }
        TreeView->addTopLevelItems(top);
    } catch (const dao::Error& e) {
        forms::MsgBox(e.message(), forms::vbCritical, windowTitle());
    }
}

void frmList::afterRebuild() {
    // The table stands on its first job, so its commands work at once; the tree starts
    // with no node chosen (the commands wait for a job node). Setting the tree's current
    // item to none also stops it from picking a node itself when it gets the focus.
    dbGrid->clearSelection();
    dbGrid->setCurrentIndex(QModelIndex());
    if (dbGrid->RecordCount() > 0) dbGrid->setCurrentCell(0, 0);
    TreeView->clearSelection();
    TreeView->setCurrentItem(nullptr);
}

// SortTable leaves jobCount_ as it was, so this has to run after every rebuild. The count decides
// first, then the selection narrows the result; a missing recordset counts as an empty list.
void frmList::EnabledButton() {
    jobCount_ = datConfig->Recordset() ? datConfig->Recordset()->RecordCount() : 0;
    setWindowTitle(QStringLiteral("Список работ [%1]").arg(jobCount_));
    setJobButtons(jobCount_ != 0);
    updateJobButtons();
}

// New and Add are left out because they need no job and work on an empty list too.
void frmList::setJobButtons(bool enabled) {
    for (QPushButton* b : {cmdOpen, cmdDel, cmdEdit, cmdCopy, cmdFilter}) b->setEnabled(enabled);
}

void frmList::updateJobButtons() {
    if (TreeShown()) {
        TreeClickRule();
        return;
    }
    // A Ctrl+click must not leave the table standing on no job.
    const QModelIndex current = dbGrid->currentIndex();
    // Selecting the row raises selectionChanged and so enters this method again; the row is
    // selected by then, which ends the recursion.
    if (current.isValid() && !dbGrid->selectionModel()->isRowSelected(current.row()))
        dbGrid->selectRow(current.row());
    const bool selected = jobCount_ != 0 && selectedKey() != 0;
    // The Filter button is not in this set: in the table it follows the number of jobs, not the
    // selection.
    for (QPushButton* b : {cmdOpen, cmdDel, cmdEdit, cmdCopy}) b->setEnabled(selected);
}

void frmList::TreeClickRule() {
    // SortTable also clears the tree while the table is shown. The selection signal from that must
    // not override the buttons set for the table.
    if (!TreeShown()) return;
    setJobButtons(selectedKey() != 0);
}

// More than a query: it moves the recordset to the selected job, and callers read the job's fields
// from there afterwards. 0 stands for no job, whether the list is empty, nothing is selected, or a
// station or unit node is.
int frmList::selectedKey() {
    dao::Recordset* rs = datConfig->Recordset();
    if (!rs || rs->RecordCount() == 0) return 0;
    if (TreeShown()) {
        const QList<QTreeWidgetItem*> items = TreeView->selectedItems();
        if (items.isEmpty()) return 0;
        const QString key = items.first()->data(0, kNodeKeyRole).toString();
        if (!key.startsWith(kJobKey)) return 0;
        // "Key17" loses its three-letter prefix and gives 17. The row is then looked up by key, as
        // the tree's order need not be that of the recordset.
        const int k = key.mid(kJobKey.size()).toInt();
        rs->FindFirst(QStringLiteral("Key=?"), {k});
        return rs->NoMatch() ? 0 : k;
    }
    const QModelIndexList rows = dbGrid->selectionModel()->selectedRows();
    if (rows.isEmpty()) return 0;
    // A table row and the recordset's position have the same number, so no search is needed here.
    datConfig->setPosition(rows.first().row());
    return rs->Eof() ? 0 : rs->Value("Key").toInt();
}

bool frmList::ReadData() {
    // selectedKey has placed the recordset on the job, which is why the fields below belong to
    // this key. The globals are written only after the check.
    const int key = selectedKey();
    if (key == 0) return false;
    const dao::Recordset& r = *datConfig->Recordset();
    gKey = key;
    gDate = r.Value("Date").toDateTime();
    gStanciaName = r.Value("Stancia").toString();
    gAgregatName = r.Value("Agregat").toString();
    gTypeName = r.Value("TypeAgr").toString();
    gRemark = r.Value("Remark").toString();
    gMenName = r.Value("Men").toString();
    return true;
}

void frmList::SizeStatusBar() {
    // The status bar puts its own gap between panels; each panel gives it back, so that
    // every panel starts under its column.
    const int gap = StatusBar->layout() ? kStatusBarGap : 0;
    // A column of 140 with a gap of 6 gives a panel of 134. A column narrowed to 4 would give -2,
    // so the width is held at 1 or more.
    for (int i = 0; i < 6; ++i) Panels[i]->setFixedWidth(std::max(1, dbGrid->columnWidth(i) - gap));
}

// Panels 0 and 4 stay empty, as date and remark have no filter. A Like pattern that stands for one
// literal name is shown as that name, any other pattern as it is.
void frmList::OutStatusBar() {
    const auto shown = [](const QString& f) {
        return f == u"*" ? QStringLiteral("Все") : dao::jet::LiteralOfLike(f).value_or(f);
    };
    Panels[1]->setText(shown(gFilterStancia));
    Panels[2]->setText(shown(gFilterAgregat));
    Panels[3]->setText(shown(gFilterType));
    Panels[5]->setText(shown(gFilterMen));
}

// --- Commands ------------------------------------------------------------------

void frmList::cmdOpen_Click() {
    // The copy must be taken before ReadData, which overwrites both the header and gKey with those
    // of the selected job.
    const frame::JobHeader saved = frame::JobHeader::FromState();
    const int savedKey = gKey;
    if (!ReadData()) return;
    // A job that cannot be opened leaves the one shown before open, header and all; the
    // failure goes on to its message.
    try {
        frame::OpenJob(gKey);
    } catch (...) {
        gKey = savedKey;
        saved.ToState();
        throw;
    }
    frame::SaveRecentFile();
    // The order matters: closeRule closes the database and ends the program when no main window is
    // loaded, so that window has to be up before the list closes.
    if (!gMainLoaded) frmMain::Show();
    close();
}

void frmList::cmdNew_Click() {
    const frame::JobHeader saved = frame::JobHeader::FromState();
    // The header dialog works on the global header, so the globals are set to a new job's starting
    // values: the present time and empty texts.
    gDate = QDateTime::currentDateTime();
    gRemark.clear();
    gMenName.clear();
    gStanciaName.clear();
    gAgregatName.clear();
    gTypeName.clear();
    if (!frmOpis::Ask(this)) {
        // Cancel brings back the header of the job shown before; gKey has not been touched yet.
        saved.ToState();
        return;
    }
    // As for Open: the new job stays in the list, the one shown before stays open.
    const int savedKey = gKey;
    try {
        frame::OpenJob(frame::CreateJob());
    } catch (...) {
        gKey = savedKey;
        saved.ToState();
        throw;
    }
    if (!gMainLoaded) frmMain::Show();
    close();
}

void frmList::cmdEdit_Click() {
    const frame::JobHeader saved = frame::JobHeader::FromState();
    const int savedKey = gKey;
    // Taken before ReadData moves gKey to the selected job; it decides below whose header stays in
    // the program state.
    const int openKey = OpenJobKey();
    if (!ReadData()) return;
    const int key = gKey;
    try {
        if (frmOpis::Ask(this)) {
            frame::WriteJobHeader(key);
            // Only the open job's header stays in the program state.
            if (key != openKey) saved.ToState();
        } else {
            saved.ToState();
        }
    } catch (const dao::Error& e) {
        saved.ToState();
        forms::MsgBox(e.message(), forms::vbCritical, windowTitle());
    }
    // Editing never changes which job is open, so gKey goes back on success, cancel and database
    // error alike, and before the job's tables are reopened.
    gKey = savedKey;
    SortTable();
    EnabledButton();
    // During the forecast gKey is its scratch key: reopening the job's tables on it
    // would leave them empty once the forecast gives the job back.
    if (!ForecastRunning()) frame::OpenJobTables();
}

void frmList::cmdDel_Click() {
    const int key = selectedKey();
    if (key == 0) return;
    const QString title = QStringLiteral("Удаление");
    // The open job is refused before any question is asked, since the program is still working on
    // its data.
    if (key == OpenJobKey()) {
        forms::MsgBox(QStringLiteral("Диаграмму нельзя удалить, так как она открыта"),
                      forms::vbExclamation | forms::vbOKOnly, title);
        return;
    }
    // selectedKey left the recordset on this job, so the question shows the very row whose key
    // goes to DeleteJob.
    const dao::Recordset& r = *datConfig->Recordset();
    const QString text =
        QStringLiteral("Вы действительно желаете удалить выбранную диаграмму?\r\n\r\n") +
        QStringLiteral("Дата: ") + vb::DateText(r.Value("Date").toDateTime()) +
        QStringLiteral("\r\nСтанция: ") + r.Value("Stancia").toString() +
        QStringLiteral("\r\nАгрегат: ") + r.Value("Agregat").toString() +
        QStringLiteral("\r\nТип: ") + r.Value("TypeAgr").toString() +
        QStringLiteral("\r\nОписание: ") + r.Value("Remark").toString() +
        QStringLiteral("\r\nСпециалист: ") + r.Value("Men").toString();
    if (forms::MsgBox(text, forms::vbYesNo | forms::vbQuestion, title) != forms::vbYes) return;
    try {
        // After a failure the list is still rebuilt below, so that it shows what the database
        // really holds.
        frame::DeleteJob(key);
    } catch (const dao::Error& e) {
        forms::MsgBox(QStringLiteral("Работа не удалена, база данных не изменена.\r\n") + e.message(),
                      forms::vbCritical, title);
    }
    // Handles waiting events, such as the repaint under the closed message box, before the rebuild
    // keeps the window busy.
    QApplication::processEvents();
    SortTable();
    EnabledButton();
}

void frmList::cmdCopy_Click() {
    const int key = selectedKey();
    if (key == 0) return;
    const QString title = QStringLiteral("Копирование");
    try {
        frame::CopyJob(key);
    } catch (const dao::Error& e) {
        forms::MsgBox(QStringLiteral("Работа не скопирована, база данных не изменена.\r\n") + e.message(),
                      forms::vbCritical, title);
        // A failed copy has added no job, so the list and the selection stay as they are, without
        // a rebuild.
        return;
    }
    QApplication::processEvents();
    SortTable();
    EnabledButton();
    forms::MsgBox(QStringLiteral("Копирование успешно завершено."), forms::vbInformation, title);
}

void frmList::cmdAdd_Click() {
    // Cleared first, so that after a cancelled file dialog MergeFile() is empty and does not name
    // the file of an earlier merge.
    mergeFile_.clear();
    const QString path = forms::ShowOpen(
        QStringLiteral("Добавить"),
        QStringLiteral("Файлы диаграммы (*.mdb)|*.mdb|Все файлы (*.*)|*.*"), QDir::homePath());
    if (path.isEmpty()) return;
    mergeFile_ = path;
    // Draws the list at once, where the file dialog lay over it, before the wait window takes
    // over.
    repaint();
    auto* wait = new frmWait(this);
    wait->exec();  // the wait window starts the merge and is closed by it
    updateJobButtons();
}

void frmList::AddDatabase() {
    const QString title = QStringLiteral("Добавление");
    if (!mergeHandler()) {
        // The wait window goes before the message, here and after a failure, so the two never
        // stand on the screen together.
        frmWait::Unload();
        forms::MsgBox(
            QStringLiteral("Добавление работ из другой базы данных в этой версии программы "
                           "ещё не выполняется.\r\n(") +
                mergeFile_ + ")",
            forms::vbInformation, title);
        return;
    }
    try {
        mergeHandler()(*this, mergeFile_);
    } catch (const std::exception& e) {
        // A file that is no database, or one that fails half-way: the list stays usable.
        frmWait::Unload();
        forms::MsgBox(QString::fromUtf8(e.what()), forms::vbExclamation, title);
        // A merge that succeeds rebuilds the list itself. One that fails may have stopped before
        // doing so, hence the rebuild here.
        SortTable();
        EnabledButton();
    }
    // Closes the wait window after a successful merge; after a caught failure it has been unloaded
    // already.
    frmWait::Unload();
}

void frmList::cmdFilter_Click() {
    frmFilter::ShowModal(this);
    // The list is rebuilt after Cancel as well, because a saved choice loaded as the dialog opened
    // is in force however it ended.
    SortTable();
    EnabledButton();
    OutStatusBar();
}

void frmList::cmdHelp_Click() {
    try {
        // Help is optional: if it cannot be shown, the failure is dropped without a message and
        // the list goes on.
        forms::ShowHelp(frame::HelpFilePath());
    } catch (...) {
    }
}

void frmList::cmdView_Click() {
    const bool tree = !TreeShown();
    settings::SaveSetting(settings::kConfig, kViewList, tree ? kViewTree : kViewTable);
    showView(tree);
}

void frmList::showView(bool tree) {
    // Builds the tree only if it has not been built since the last SortTable; otherwise the
    // existing one is shown with its opened nodes.
    if (tree) Tree();
    auto* views = static_cast<QStackedWidget*>(dbGrid->parentWidget());
    views->setCurrentWidget(tree ? static_cast<QWidget*>(TreeView) : dbGrid);
    // Set explicitly on both views because TreeShown reads this flag, and EnabledButton below
    // picks the selection rule by it.
    TreeView->setHidden(!tree);
    dbGrid->setHidden(tree);
    // The button names the view it leads to, not the one on show.
    cmdView->setText(tree ? kViewTable : kViewTree);
    EnabledButton();
}

void frmList::dbGrid_HeadClick(int column) {
    // The new sort is derived from the clicked column and the sort in force, and is saved so that
    // the next list opens with it.
    sort_ = frame::HeaderSort(column, sort_);
    settings::SaveSetting(settings::kConfig, kSortList, sort_);
    SortTable();
    EnabledButton();
}

// --- Life of the window ----------------------------------------------------------

bool frmList::eventFilter(QObject* watched, QEvent* e) {
    // Any status-bar panel opens the filter, also while the Filter button is disabled.
    if (e->type() == QEvent::MouseButtonRelease)
        for (QLabel* p : Panels)
            if (watched == p) {
                cmdFilter_Click();
                return true;
            }
    return Form::eventFilter(watched, e);
}

void frmList::showEvent(QShowEvent* e) {
    Form::showEvent(e);
    frame::UnloadStart();
}

void frmList::changeEvent(QEvent* e) {
    Form::changeEvent(e);
    // Getting the focus unloads the start window too, in case it is still there after the list was
    // shown.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) frame::UnloadStart();
}

void frmList::closeEvent(QCloseEvent* e) {
    Form::closeEvent(e);
    // A close that was refused leaves the window open, so the end-of-life rule must wait.
    if (e->isAccepted()) closeRule();
}

// A dialog can end through done() without a close event, or through both, so each path calls
// closeRule.
void frmList::done(int result) {
    Form::done(result);
    closeRule();
}

void frmList::closeRule() {
    // Lets the rule run once per window, however many of the closing paths reach it; otherwise the
    // database would be closed and the program ended twice.
    if (closed_) return;
    closed_ = true;
    // Without a main window nothing is left: close the database, write no setting.
    if (!gMainLoaded) {
        frame::CloseDatabase();
        frame::EndProgram();
    }
}
