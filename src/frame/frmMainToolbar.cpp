// The main window's toolbar and status bar, and the toggles that show and hide them.

#include <QAction>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

#include "dao/Vb.h"
#include "forms/Printer.h"
#include "frame/Program.h"
#include "frame/frmMain.h"
#include "shell/Icons.h"
#include "state/TableDescriptions.h"

namespace {

constexpr int kImageSize = 24;

// A status-bar panel that never widens the window: a long header text (a remark may
// run to 255 characters) is cut with an ellipsis, and its tooltip then carries the
// whole text. text() keeps the text as it was set.
class StatusPanel : public QLabel {
public:
    using QLabel::QLabel;

    static constexpr int kWidest = 320;  // pixels a panel asks for at most

    // Caps the width and leaves the height alone. A text that would need 900 pixels asks for 320,
    // while one that needs 100 still asks for 100.
    QSize sizeHint() const override {
        QSize s = QLabel::sizeHint();
        s.setWidth(std::min(s.width(), kWidest));
        return s;
    }
    // Lets the layout squeeze a panel far below its text, since the painting shortens what does
    // not fit. Without this the label's own minimum would hold the window open to the full width
    // of the text.
    QSize minimumSizeHint() const override {
        QSize s = QLabel::minimumSizeHint();
        // A panel kept whole may not shrink below its preferred size, which is itself limited to
        // kWidest.
        if (whole_) return sizeHint();
        // Room for about four average characters plus the frame on both sides. With characters 7
        // pixels wide and a frame of 1, that is 4 * 7 + 2 = 30 pixels; a label whose own minimum
        // is smaller keeps it.
        s.setWidth(std::min(s.width(), fontMetrics().averageCharWidth() * 4 + 2 * frameWidth()));
        return s;
    }

    // A short text that is never cut, however narrow the window (the date): the other
    // panels give way to it.
    void setKeptWhole(bool whole) {
        whole_ = whole;
        // The size hints depend on the flag, and the layout may hold the old ones, so it is told
        // to ask again.
        updateGeometry();
    }

protected:
    // Replaces the label's own painting completely, because QLabel would clip a long text without
    // an ellipsis. The frame therefore has to be drawn here too, and the text is drawn as plain
    // characters.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawFrame(&p);
        const QRect r = contentsRect().adjusted(margin(), 0, -margin(), 0);
        p.setPen(palette().color(foregroundRole()));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            // The same rectangle as in paintEvent. The two must be computed alike, or the
            // full-text tooltip would appear for texts that fit or be missing for texts that were
            // cut.
            const QRect r = contentsRect().adjusted(margin(), 0, -margin(), 0);
            // A text that fits falls through to QLabel, which shows the plain tooltip with the
            // panel's name. A cut text is shown after that name, for example "Описание: " followed
            // by the whole remark. The stored tooltip itself is not changed.
            if (!text().isEmpty() && fontMetrics().horizontalAdvance(text()) > r.width()) {
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(),
                                   toolTip() + QStringLiteral(": ") + text(), this);
                return true;
            }
        }
        return QLabel::event(e);
    }

private:
    bool whole_ = false;
};

}  // namespace

QIcon frmMain::DirectionImage(int direction) { return shell::DirectionIcon(direction); }

QIcon frmMain::ButtonImage(const QString& key) { return shell::CommandIcon(key); }

// --- Toolbar ----------------------------------------------------------------------------

QAction* frmMain::button(const QString& key, const QString& tip, QAction* command) {
    // Builds one toolbar button for a menu command, which may be null for a button with a menu of
    // its own. The key serves as the object name, the picture's name and the key in buttons_, so
    // it has to be unique on the toolbar.
    auto* a = new QAction(tip, Toolbar);
    a->setObjectName(key);
    a->setToolTip(tip);
    a->setIcon(ButtonImage(key));
    // The menu item shows the same picture, so that the two are recognised as one command.
    if (command && !command->isCheckable() && command->icon().isNull()) command->setIcon(a->icon());
    Toolbar->addAction(a);
    // Registered under its key for Button() and the groups, and in commands_ with the menu item as
    // its mirror. The button lists no needs of its own.
    buttons_.insert(key, a);
    commands_.insert(a, CommandState{true, {}, nullptr, command});
    // A checkable command is not connected here, since this signal would always report false as
    // the new mark. The caller has to connect such a button itself, as buildToolbar does for the
    // diagram layers.
    if (command && !command->isCheckable()) {
        // The button runs its menu item's handler, whatever the menu's own state.
        connect(a, &QAction::triggered, command, [command] { emit command->triggered(false); });
    }
    return a;
}

// Separators are entered in buttons_ like buttons, so that a group can hide its separator with the
// rest. They get no entry in commands_, as there is nothing to run.
QAction* frmMain::separator(const QString& key) {
    QAction* a = Toolbar->addSeparator();
    a->setObjectName(key);
    buttons_.insert(key, a);
    return a;
}

// Makes a button with two parts: the arrow opens the menu and the face repeats the current choice.
// The menu must already be filled when it is passed in, because its actions are registered once,
// during this call.
QAction* frmMain::dropDown(const QString& key, const QString& tip, QMenu* items) {
    QAction* a = button(key, tip, nullptr);
    a->setMenu(items);
    // The popup mode belongs to the widget the toolbar created for the action, not to the action.
    // Without this mode the arrow would not be a separate part that opens the menu.
    if (auto* b = qobject_cast<QToolButton*>(Toolbar->widgetForAction(a))) {
        b->setPopupMode(QToolButton::MenuButtonPopup);
        buttonWidgets_.insert(key, b);
    }
    // Menu entries become reachable through Button() by their object names, so these share one set
    // of keys with the buttons and must not repeat any.
    for (QAction* i : items->actions()) buttons_.insert(i->objectName(), i);
    // Choosing an entry does not come here; each entry has its own connection. For a key that
    // runDropDownFace does not know, such as "Direction", a click on the face does nothing.
    connect(a, &QAction::triggered, this, [this, key] { runDropDownFace(key); });
    return a;
}

void frmMain::groupButtons(ToolbarGroup group, QStringList keys) {
    groupKeys_[group] = std::move(keys);
}

// Lays the buttons out from left to right in the order of the calls. It uses the menu items as
// commands and reads their captions and marks, so buildMenus must have run first.
void frmMain::buildToolbar() {
    Toolbar = new QToolBar(QStringLiteral("Панель инструментов"), this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setMovable(false);
    Toolbar->setIconSize(QSize(kImageSize, kImageSize));
    // With the custom policy the right click arrives as a signal and opens the menu of button
    // groups. The main window's standard menu for hiding toolbars does not appear.
    Toolbar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Toolbar, &QToolBar::customContextMenuRequested, this,
            [this](const QPoint& pos) { mnuToolbar->popup(Toolbar->mapToGlobal(pos)); });
    addToolBar(Qt::TopToolBarArea, Toolbar);

    button("List", "Список работ", mnuFileList);
    button("Remark", "Описание работы", mnuFileRem);
    separator("StandardSeparator1");
    button("Export", "Экспорт", mnuFileExport);
    separator("StandardSeparator2");
    button("Open", "Открыть", mnuFileOpen);
    separator("SeparatorOpen");
    button("PrintView", "Предварительный просмотр", mnuFilePrintView);
    button("Print", "Печать", mnuFilePrint);
    separator("PrintSeparator");
    button("Filter", "Фильтр", mnuFileFilter);
    separator("SeparatorFilter");
    button("Cut", "Вырезать", mnuEditCut);
    button("Copy", "Копировать", mnuEditCopy);
    button("Paste", "Вставить", mnuEditPaste);
    separator("EditSeparator");

    // The key names are written into the captions as text, padded with spaces. The real shortcuts
    // belong to the View menu's items; giving them to these actions as well would make each key
    // ambiguous to Qt, and neither action would be triggered.
    auto* directions = new QMenu(Toolbar);
    static const char* const directItems[][2] = {{"DirectV", "Вертикальное        F2"},
                                                 {"DirectP", "Поперечное            F3"},
                                                 {"DirectO", "Осевое                    F4"},
                                                 {"DirectVB", "ВБ-НБ                      F5"},
                                                 {"DirectPB", "ЛБ-ПБ                      F6"},
                                                 {"DirectN", "Неопределенное    F7"}};
    for (int i = 1; i <= 6; ++i) {
        QAction* d = directions->addAction(QString::fromUtf8(directItems[i - 1][1]));
        d->setObjectName(directItems[i - 1][0]);
        connect(d, &QAction::triggered, this, [this, i] { mnuViewDirect_Click(i); });
    }
    QAction* direction = dropDown("Direction", "Направление", directions);
    direction->setProperty("Image", 35);
    // Matches direction 1, the one marked when the View menu is built.
    direction->setIcon(DirectionImage(1));
    separator("SeperatorDirection");

    struct Layer {
        const char* key;
        const char* tip;
        QAction* item;
        DiagramLayer layer;
    };
    const Layer layers[] = {{"Vector", "Вектора", mnuDiagramVector, LayerVector},
                            {"Prirar", "Приращения", mnuDiagramPrirar, LayerPrirar},
                            {"Mode", "Режимы", mnuDiagramMode, LayerMode},
                            {"Value", "Значения", mnuDiagramValue, LayerValue}};
    // These buttons keep a mark of their own, taken at the start from the menu item. button()
    // leaves checkable commands unconnected, so both button and item lead to SetDiagramLayer,
    // which brings the two marks together.
    for (const Layer& l : layers) {
        QAction* b = button(l.key, l.tip, l.item);
        b->setCheckable(true);
        b->setChecked(l.item->isChecked());
        connect(b, &QAction::triggered, this,
                [this, layer = l.layer](bool on) { SetDiagramLayer(layer, on); });
    }
    button("Scale", "Границы", mnuDiagramScale);
    separator("DiagramSeparator1");
    button("FullScreen", "На весь экран", mnuDiagramFullScreen);
    separator("DiagramSeparator2");

    // The window buttons' tips are their windows' captions.
    button("ViewTableVectors", state::kTableVectors.caption, mnuViewTableVectors);
    button("ViewTableMode", state::kTableMode.caption, mnuViewTableMode);
    auto* prirar = new QMenu(Toolbar);
    const std::pair<const char*, QAction*> prirarItems[] = {
        {"ViewTablePrirarSmall", mnuViewTablePrirarSmall},
        {"ViewTablePrirarLarge", mnuViewTablePrirarLarge},
        {"ViewTablePrirarZakaz", mnuViewTablePrirarZakaz},
        {"ViewTablePrirarMax", mnuViewTablePrirarMax}};
    // The entries are new actions with the menu items' texts, not the items themselves, because
    // they carry other object names. Their mirror ties them to the items. Entries 0 to 2 are
    // variants and pass their number; entry 3 opens the maximum table and has its own handler.
    for (int v = 0; v < 4; ++v) {
        QAction* d = prirar->addAction(prirarItems[v].second->text());
        d->setObjectName(prirarItems[v].first);
        commands_.insert(d, CommandState{true, {}, nullptr, prirarItems[v].second});
        if (v < 3)
            connect(d, &QAction::triggered, this, [this, v] { mnuViewTablePrirar_Click(v); });
        else
            connect(d, &QAction::triggered, this, [this] { mnuViewTablePrirarMax_Click(); });
    }
    QAction* prirarFace = dropDown("ViewTablePrirar", state::kTablePrirar.caption, prirar);
    // dropDown creates the face with no command, so its mirror is filled in afterwards. The basic
    // variant stands for the whole button, whichever variant is chosen later.
    commands_[prirarFace].mirror = mnuViewTablePrirarSmall;
    button("ViewTableGruz", state::kTableGruz.caption, mnuViewTableGruz);
    auto* chuv = new QMenu(Toolbar);
    const std::pair<const char*, QAction*> chuvItems[] = {
        {"ViewTableChuvSpec", mnuViewTableChuvSpec}, {"ViewTableChuvAll", mnuViewTableChuvAll}};
    // The position is the variant number for the handler: 0 basic, 1 extended. The array must keep
    // that order.
    for (int v = 0; v < 2; ++v) {
        QAction* d = chuv->addAction(chuvItems[v].second->text());
        d->setObjectName(chuvItems[v].first);
        commands_.insert(d, CommandState{true, {}, nullptr, chuvItems[v].second});
        connect(d, &QAction::triggered, this, [this, v] { mnuViewTableChuv_Click(v); });
    }
    QAction* chuvFace = dropDown("ViewTableChuv", state::kTableChuv.caption, chuv);
    commands_[chuvFace].mirror = mnuViewTableChuvSpec;
    button("ViewTableSpeed", state::kTableSpeed.caption, mnuViewTableSpeed);
    button("ViewTableLowFreq", state::kTableLowFreq.caption, mnuViewTableLowFreq);
    button("ViewTableHighFreq", state::kTableHighFreq.caption, mnuViewTableHighFreq);
    auto* corel = new QMenu(Toolbar);
    static const char* const corelItems[][2] = {
        {"TableCorelationA", "Амплитуд оборотных составляющих"},
        {"TableCorelationF", "Фаз оборотных составляющих"},
        {"TableCorelationLF", "НЧ составляющих"},
        {"TableCorelationHF", "ВЧ составляющих"},
        {"TableCorelationS", "Скорости"}};
    // The order has to match the five items of the View menu, because the same index selects the
    // caption here, the mirrored item and the argument of the handler.
    for (int i = 0; i <= 4; ++i) {
        QAction* d = corel->addAction(QString::fromUtf8(corelItems[i][1]));
        d->setObjectName(corelItems[i][0]);
        commands_.insert(d, CommandState{true, {}, nullptr, mnuViewTableCorelation[i]});
        connect(d, &QAction::triggered, this, [this, i] { mnuViewTableCorelation_Click(i); });
    }
    QAction* corelFace = dropDown("TableCorelation", state::kTableCorelation.caption, corel);
    commands_[corelFace].mirror = mnuViewTableCorelation[0];
    button("ViewDiagram", state::kViewDiagram.caption, mnuViewDiagram);
    button("ViewLine", state::kViewLine.caption, mnuViewLine);
    button("ViewGraphik", state::kViewGraphik.caption, mnuViewGraphik);
    button("ViewPicture", state::kViewPicture.caption, mnuViewPicture);
    separator("TableSeparator");

    button("ViewColorVector", "Представление векторов", mnuViewColorVector);
    button("ViewMode", "Представление режимов", mnuViewMode);
    button("ViewPrognoz", "Балансировка", mnuViewPrognoz);
    separator("AddSeparator");

    button("WinCascad", "Окна каскадом", mnuWindowArrange[0]);
    // This button and the next have the same tip and differ by command: index 1 tiles
    // horizontally, index 2 vertically.
    button("WinHorizont", "Окна мозаикой", mnuWindowArrange[1]);
    button("WinVertikal", "Окна мозаикой", mnuWindowArrange[2]);
    button("WinClose", "Закрыть все окна", mnuWindowClose);
    separator("WindowsSeparator");

    // Mirrors the starting state of the menus, where the same file and edit commands and the whole
    // Diagram and Window menus begin as not wanted. Each key must exist by now, which is why this
    // follows the last button.
    for (const char* key : {"Open", "PrintView", "Print", "Filter", "Cut", "Copy", "Paste",
                            "Vector", "Prirar", "Mode", "Value", "Scale", "FullScreen", "WinCascad",
                            "WinHorizont", "WinVertikal", "WinClose"})
        SetWanted(Button(key), false);

    // Membership is by key and need not follow the order on the toolbar: "Filter" stands after the
    // print buttons but belongs to the standard group. The keys must be spelled exactly as they
    // were registered, including "SeperatorDirection", because SetToolbarGroup passes over a key
    // it cannot find.
    groupButtons(GroupStandard,
                 {"List", "Remark", "StandardSeparator1", "Export", "StandardSeparator2", "Open",
                  "SeparatorOpen", "Filter", "SeparatorFilter", "Direction", "SeperatorDirection"});
    groupButtons(GroupPrint, {"PrintView", "Print", "PrintSeparator"});
    groupButtons(GroupEdit, {"Cut", "Copy", "Paste", "EditSeparator"});
    groupButtons(GroupDiagram, {"Vector", "Prirar", "Mode", "Value", "Scale", "DiagramSeparator1",
                                "FullScreen", "DiagramSeparator2"});
    groupButtons(
        GroupTable,
        {"ViewTableVectors", "ViewTableMode", "ViewTablePrirar", "ViewTableGruz", "ViewTableChuv",
         "ViewTableSpeed", "ViewTableLowFreq", "ViewTableHighFreq", "TableCorelation",
         "ViewDiagram", "ViewLine", "ViewGraphik", "ViewPicture", "TableSeparator"});
    groupButtons(GroupAdd, {"ViewColorVector", "ViewMode", "ViewPrognoz", "AddSeparator"});
    groupButtons(GroupWindows,
                 {"WinCascad", "WinHorizont", "WinVertikal", "WinClose", "WindowsSeparator"});
}

void frmMain::runDropDownFace(const QString& key) {
    // The face acts on the variant already chosen; each handler keeps its own item
    // checked, so one handler runs.
    if (key == QLatin1String("ViewTablePrirar")) {
        if (mnuViewTablePrirarSmall->isChecked()) mnuViewTablePrirar_Click(0);
        if (mnuViewTablePrirarLarge->isChecked()) mnuViewTablePrirar_Click(1);
        if (mnuViewTablePrirarZakaz->isChecked()) mnuViewTablePrirar_Click(2);
    } else if (key == QLatin1String("ViewTableChuv")) {
        // The variant does not change on this path, so the other item is unmarked and the handler
        // passes false to the table's Show.
        if (mnuViewTableChuvSpec->isChecked()) mnuViewTableChuv_Click(0);
        if (mnuViewTableChuvAll->isChecked()) mnuViewTableChuv_Click(1);
    } else if (key == QLatin1String("TableCorelation")) {
        for (int i = 0; i <= 4; ++i)
            if (mnuViewTableCorelation[i]->isChecked()) mnuViewTableCorelation_Click(i);
    }
}

// Gives null for an unknown key, which callers such as SetDiagramLayer and PrinterInfo test for.
// It also finds separators and the entries of drop-down menus.
QAction* frmMain::Button(const QString& key) const { return buttons_.value(key); }

// Drop-down buttons are found in their own table; others are asked of the toolbar. The result is
// null for an unknown key and for an action whose widget is not a tool button, such as a
// separator.
QToolButton* frmMain::ButtonWidget(const QString& key) const {
    if (QToolButton* b = buttonWidgets_.value(key)) return b;
    QAction* a = Button(key);
    return a ? qobject_cast<QToolButton*>(Toolbar->widgetForAction(a)) : nullptr;
}

// --- Status bar -------------------------------------------------------------------------

void frmMain::buildStatusbar() {
    // Creates seven panels, found afterwards by object name through Panel(). The first six show
    // the open job; the last is left to other messages.
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);
    static const char* const panels[][2] = {{"Date", "Дата"},
                                            {"Stancia", "Станция"},
                                            {"Agregat", "Агрегат"},
                                            {"TypeAgr", "Тип агрегата"},
                                            {"Remark", "Описание"},
                                            {"Men", "Специалист"},
                                            {"Info", "Информационная строка"}};
    for (int i = 0; i < 7; ++i) {
        auto* l = new StatusPanel(StatusBar);
        l->setObjectName(panels[i][0]);
        l->setToolTip(QString::fromUtf8(panels[i][1]));
        // A remark or a name may look like markup; it is shown as it was typed.
        l->setTextFormat(Qt::PlainText);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMargin(1);
        // Only the date is kept whole; the other panels may be squeezed when the window is narrow.
        l->setKeptWhole(i == 0);
        // A click on a panel is delivered to the panel before the bar, so each one needs the
        // filter in addition to the bar itself.
        l->installEventFilter(this);
        // The information panel alone has a stretch factor and takes the width the others leave.
        StatusBar->addWidget(l, i == 6 ? 1 : 0);
    }
    StatusBar->installEventFilter(this);
}

QLabel* frmMain::Panel(const QString& key) const { return StatusBar->findChild<QLabel*>(key); }

// Writes the open job's header into the first six panels, taking each panel's visibility from its
// item in the mnuStatusB menu. Both the panels and those items must exist before the first call.
void frmMain::OutputStatusbar() {
    // The order follows the keys below and the numbering of mnuStatusbar, with value i - 1
    // belonging to item i. An invalid date becomes an empty text and is not formatted.
    const QString values[] = {
        gDate.isValid() ? vb::Format(gDate, QStringLiteral("Short Date")) : QString(),
        gStanciaName,
        gAgregatName,
        gTypeName,
        gRemark,
        gMenName};
    static const char* const keys[] = {"Date", "Stancia", "Agregat", "TypeAgr", "Remark", "Men"};
    for (int i = 1; i <= 6; ++i) {
        QLabel* p = Panel(keys[i - 1]);
        if (mnuStatusbar[i]->isChecked()) {
            p->setText(values[i - 1]);
            p->setVisible(true);
        } else {
            // The text of a hidden panel is left as it was. It cannot turn up out of date, because
            // SetStatusPanel comes back through this method and sets the text before showing the
            // panel.
            p->setVisible(false);
        }
    }
}

// --- Toggles ----------------------------------------------------------------------------

void frmMain::SetDiagramLayer(DiagramLayer layer, bool on) {
    // Three parallel tables indexed by the layer, so their order must follow the values of
    // DiagramLayer: vector, increment, mode, value.
    bool* variable[] = {&gViewV, &gViewP, &gViewM, &gViewA};
    QAction* items[] = {mnuDiagramVector, mnuDiagramPrirar, mnuDiagramMode, mnuDiagramValue};
    static const char* const keys[] = {"Vector", "Prirar", "Mode", "Value"};
    *variable[layer] = on;
    // The change may come from the menu, the button or other code, so both marks are written every
    // time. setChecked does not emit triggered, and so this does not call itself again.
    items[layer]->setChecked(on);
    if (QAction* b = Button(keys[layer])) b->setChecked(on);
    // With no diagram loaded the flag is still kept and only the drawing is skipped.
    if (gDiagramLoaded) shell::Procedures().DrawDiagram();
}

void frmMain::SetToolbarVisible(bool on) {
    // After a menu click the mark is already right; setting it again matters when the method is
    // called from elsewhere.
    mnuViewToolbar->setChecked(on);
    Toolbar->setVisible(on);
}

void frmMain::SetStatusbarVisible(bool on) {
    mnuViewStatusbar->setChecked(on);
    StatusBar->setVisible(on);
}

void frmMain::SetToolbarGroup(ToolbarGroup group, bool on) {
    // Keeps the menu mark in step for callers other than the menu, as the other toggles do.
    groupItems_[group]->setChecked(on);
    // Hidden buttons keep their enabled state; enabling goes on switching them.
    for (const QString& key : groupKeys_[group])
        if (QAction* b = Button(key)) b->setVisible(on);
    Toolbar->update();
}

void frmMain::SetStatusPanel(int index, bool on) {
    // The mark has to be set first, because OutputStatusbar reads it to decide whether the panel
    // is shown.
    mnuStatusbar[index]->setChecked(on);
    OutputStatusbar();
}

void frmMain::SetHelper(bool on) {
    mnuHelpHelper->setChecked(on);
    // The helper is asked to show each time the switch is on, but to unload only while it is
    // loaded. The mark above follows the switch in every case.
    if (on)
        shell::Procedures().frmHelp.ShowHelper();
    else if (gHelpLoaded)
        shell::Procedures().frmHelp.UnloadHelper();
}

void frmMain::PrinterInfo() {
    // Without a printer there is no device name to show, and the tooltip stays as it is.
    if (frame::NoPrinter()) return;
    QAction* print = Button(QStringLiteral("Print"));
    if (!print) return;
    print->setToolTip(QStringLiteral("Печать (") + forms::printerDeviceName() + ')');
}

bool frmMain::eventFilter(QObject* watched, QEvent* e) {
    // This comparison runs for every filtered event, including those of the status bar, so MDIArea
    // must exist before the first of them arrives.
    if (watched == MDIArea->viewport()) {
        // A child is reported while it is still being constructed or already being taken away, so
        // the current window cannot be worked out yet. The zero timer puts that off until control
        // is back in the event loop. The event itself goes on its normal way.
        if (e->type() == QEvent::ChildRemoved || e->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { syncCurrentChild(); });
        return QMainWindow::eventFilter(watched, e);
    }
    // The panels are children of the bar, so this covers both the panels and the empty space
    // around them.
    const bool onStatusBar = watched == StatusBar || (watched && watched->parent() == StatusBar);
    if (onStatusBar && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            // The right button acts on the press. Returning true consumes the event, so the panel
            // does not handle it as well.
            mnuStatusB->popup(m->globalPosition().toPoint());
            return true;
        }
    }
    if (onStatusBar && e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        // The left button acts on the release, and only while the menu's job-description command
        // is enabled; clicking the bar thus obeys the same conditions as that command. Otherwise
        // the event passes on unhandled.
        if (m->button() == Qt::LeftButton && mnuFileRem->isEnabled()) {
            shell::Procedures().frmOpis.EditOpenJob();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}
