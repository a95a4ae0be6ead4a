/*
 * A modal dialog in which the user picks what to export and to which program. An entry sits in one
 * of two lists at a time: the source list, kept sorted, or the target list, kept in the order of
 * adding. Moving it makes a new item in the other list with the same text and table pointer, then
 * deletes the old one. The constructor builds and connects the widgets before it fills the source
 * list, and from then on the handlers keep the buttons in step with what the lists hold. OK turns
 * the target list into export entries, runs the chosen exporter and closes the dialog.
 */
#include "exchange/frmExport.h"

#include <QCollator>
#include <algorithm>
#include <memory>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "exchange/Export.h"
#include "state/State.h"

namespace {

// An entry's item carries the table it exports (null for the diagram): its text is
// only what the user reads.
constexpr int kTableRole = Qt::UserRole;

// The pointer is stored in Form_Load as a const void* and has to be read back as exactly that
// type, since QVariant looks it up by type; the cast to the table type comes only afterwards.
const state::TableDescription* tableOf(const QListWidgetItem& item) {
    return static_cast<const state::TableDescription*>(item.data(kTableRole).value<const void*>());
}

// A small page with a coloured band: lines of text for the document, a grid for the
// workbook.
QPixmap targetPicture(bool workbook) {
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor band = workbook ? QColor(0x21, 0x73, 0x46) : QColor(0x2B, 0x57, 0x9A);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setBrush(Qt::white);
    // A one-pixel outline drawn this way covers x 5 to 27 and y 2 to 30, one more than the width
    // and height given. The band below fills x 6 to 26 from y 3, so it touches the outline without
    // painting over it.
    p.drawRect(5, 2, 22, 28);
    p.fillRect(6, 3, 21, 6, band);
    p.setPen(band);
    if (workbook) {
        // Rows at y 12, 17, 22 and 27 and columns at x 8, 16 and 24 make a grid of three rows by
        // two columns.
        for (int y = 12; y <= 27; y += 5) p.drawLine(8, y, 24, y);
        for (int x = 8; x <= 24; x += 8) p.drawLine(x, 12, x, 27);
    } else {
        // The step of 3 makes y alternate between even and odd: the lines at 12, 18 and 24 run to
        // x 24, those at 15, 21 and 27 stop at 20, like the uneven right edge of text.
        for (int y = 12; y <= 27; y += 3) p.drawLine(8, y, y % 2 ? 20 : 24, y);
    }
    return pix;
}

QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

}  // namespace

frmExport::frmExport(QWidget* owner) : Form(&gExportLoaded, owner) {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Экспорт"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Доступные таблицы"), this);
    Label2 = new QLabel(QStringLiteral("Экспортируемые таблицы"), this);
    lstSource = new QListWidget(this);
    lstDist = new QListWidget(this);
    // Both lists as wide as the longest entry with its check box, so none is cut.
    int longest = 0;
    // All entries are measured, not only those shown at first, because any of them can end up in
    // either list.
    for (const exchange::ExportSource& entry : exchange::ExportEntries())
        longest = std::max(longest, lstDist->fontMetrics().horizontalAdvance(entry.text));
    const QStyle* st = lstDist->style();
    const int width = longest + st->pixelMetric(QStyle::PM_IndicatorWidth) +
                      st->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * lstDist->frameWidth() + 24;
    for (QListWidget* l : {lstSource, lstDist}) {
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setMinimumSize(width, 190);
    }
    cmdAdd = new QPushButton(QStringLiteral("Включить"), this);
    cmdDel = new QPushButton(QStringLiteral("Исключить"), this);
    cmdAddAll = new QPushButton(QStringLiteral("Включить все"), this);
    cmdDelAll = new QPushButton(QStringLiteral("Исключить все"), this);
    Label3 = wrapped(QStringLiteral("Выберите из списка доступных таблиц, таблицы необходимые для экспорта и "
                                    "включите их в список экспортируемых таблиц."),
                     this);
    Label4 = wrapped(QStringLiteral("Экспортируемые таблицы помеченные галочкой будут представлены на "
                                    "альбомном листе, другие на книжном."),
                     this);
    Frame1 = new QGroupBox(QStringLiteral("Объект экспорта"), this);
    // The index is the target: 0 is Word and 1 is Excel, and both optConvert_Click and cmdOK_Click
    // count on it. Sharing Frame1 as parent makes the two buttons exclude each other.
    optConvert[0] = new QRadioButton(QStringLiteral("Microsoft Word"), Frame1);
    optConvert[1] = new QRadioButton(QStringLiteral("Microsoft Excel"), Frame1);
    optConvert[0]->setToolTip(QStringLiteral("Документ (.docx): таблицы и векторная диаграмма"));
    optConvert[1]->setToolTip(QStringLiteral("Книга (.xlsx): по листу на таблицу"));
    pctWord = new QLabel(Frame1);
    pctExcel = new QLabel(Frame1);
    pctWord->setPixmap(targetPicture(false));
    pctExcel->setPixmap(targetPicture(true));
    cmdOK = new QPushButton(QStringLiteral("ОК"), this);
    cmdCancel = new QPushButton(QStringLiteral("Отмена"), this);
    // Enter presses OK even while Cancel has the focus, because a button without autoDefault does
    // not take over as the default one.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel->setAutoDefault(false);

    const QString names[] = {QStringLiteral("optConvert0"), QStringLiteral("optConvert1")};
    for (int i = 0; i < 2; ++i) optConvert[i]->setObjectName(names[i]);
    auto name = [](QObject* o, const char* n) { o->setObjectName(QLatin1String(n)); };
    name(Label1, "Label1"), name(Label2, "Label2"), name(Label3, "Label3"), name(Label4, "Label4");
    name(lstSource, "lstSource"), name(lstDist, "lstDist"), name(cmdAdd, "cmdAdd"), name(cmdDel, "cmdDel");
    name(cmdAddAll, "cmdAddAll"), name(cmdDelAll, "cmdDelAll"), name(Frame1, "Frame1");
    name(pctWord, "pctWord"), name(pctExcel, "pctExcel"), name(cmdOK, "cmdOK"), name(cmdCancel, "cmdCancel");

    // Layout: the two lists with the four buttons between them, the notes under the
    // lists, the target at the bottom left and OK and Cancel at the bottom right.
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdAdd, cmdDel, cmdAddAll, cmdDelAll}) buttons->addWidget(b);
    buttons->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(lstSource, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(lstDist, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Label4, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    auto* options = new QVBoxLayout;
    options->addWidget(optConvert[0]);
    options->addWidget(optConvert[1]);
    auto* frameLayout = new QHBoxLayout(Frame1);
    frameLayout->addLayout(options);
    frameLayout->addSpacing(12);
    frameLayout->addWidget(pctWord);
    frameLayout->addWidget(pctExcel);
    frameLayout->addStretch();

    auto* okCancel = new QVBoxLayout;
    okCancel->addStretch();
    okCancel->addWidget(cmdOK);
    okCancel->addWidget(cmdCancel);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Frame1);
    bottom->addStretch();
    bottom->addLayout(okCancel);

    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addSpacing(6);
    all->addLayout(bottom);

    connect(lstSource, &QListWidget::itemClicked, this, [this] { lstSource_Click(); });
    // Covers moves by keyboard as well as by mouse. The row is -1 when the list loses its current
    // item, for instance when it becomes empty, and then there is nothing to enable.
    connect(lstSource, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) lstSource_Click();
    });
    // The first press of a double click has already selected the item, so the button's own handler
    // finds it in the selection.
    connect(lstSource, &QListWidget::itemDoubleClicked, this, [this] { cmdAdd_Click(); });
    connect(lstDist, &QListWidget::itemDoubleClicked, this, [this] { cmdDel_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdAddAll, &QPushButton::clicked, this, [this] { cmdAddAll_Click(); });
    connect(cmdDelAll, &QPushButton::clicked, this, [this] { cmdDelAll_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(optConvert[i], &QRadioButton::clicked, this, [this, i] { optConvert_Click(i); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    optConvert[0]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to hide the Excel
    // picture and set the bold font.
    optConvert_Click(0);
    Form_Load();
    // Taken last, once the pictures and fonts are in their starting state, so that the size hint
    // reflects them.
    setFixedSize(sizeHint());
}

frmExport::~frmExport() = default;

// Returns once the user has closed the dialog. The pointer is dangling after exec and must not be
// used.
void frmExport::ShowModal(QWidget* owner) {
    auto* d = new frmExport(owner);
    d->exec();  // deletes the dialog as it closes
}

// Centres the dialog on the part of the screen not taken by task bars. Without a screen the
// position is left as it is.
void frmExport::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void frmExport::Form_Load() {
    lstSource->clear();
    lstDist->clear();
    for (QPushButton* b : {cmdAdd, cmdDel, cmdAddAll, cmdDelAll, cmdOK}) b->setEnabled(false);
    for (const exchange::ExportSource& entry : exchange::ExportEntries()) {
        // Only a carrier for the text and pointer: addSource makes its own item from it, so this
        // one may go at the end of each turn.
        QListWidgetItem item(entry.text);
        item.setData(kTableRole, QVariant::fromValue(static_cast<const void*>(entry.table)));
        addSource(item);
    }
    lstSource->setCurrentRow(0);
    lstSource->item(0)->setSelected(true);
    lstSource_Click();
}

// Inserts a copy at its sorted place, by Russian collation whatever the system locale and without
// regard to case. The search passes entries that compare less or equal, so a duplicate text lands
// after the existing one. With А and В in the list, Б passes А, stops at В and is inserted at row
// 1; in an empty list the row is 0.
void frmExport::addSource(const QListWidgetItem& entry) {
    QCollator order(QLocale(QLocale::Russian, QLocale::Russia));
    order.setCaseSensitivity(Qt::CaseInsensitive);
    int at = 0;
    while (at < lstSource->count() && order.compare(lstSource->item(at)->text(), entry.text()) <= 0) ++at;
    auto* item = new QListWidgetItem(entry.text());
    item->setData(kTableRole, entry.data(kTableRole));
    lstSource->insertItem(at, item);
}

// Appends a copy at the end, so the order of adding becomes the order of export. The check box
// appears only once a check state is set. The mark is not carried back by addSource, so an entry
// excluded and included again starts unchecked.
void frmExport::addTarget(const QListWidgetItem& entry) {
    auto* item = new QListWidgetItem(entry.text(), lstDist);
    item->setData(kTableRole, entry.data(kTableRole));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

void frmExport::lstSource_Click() {
    if (lstSource->count() >= 1) {
        cmdAdd->setEnabled(true);
        cmdAddAll->setEnabled(true);
    }
}

void frmExport::cmdAdd_Click() {
    // Single selection mode means this holds one item at most.
    const QList<QListWidgetItem*> chosen = lstSource->selectedItems();
    if (chosen.isEmpty()) return;
    QListWidgetItem* item = chosen.front();
    addTarget(*item);
    // takeItem hands ownership to the caller, hence the delete. It has to follow addTarget, which
    // still reads the item.
    delete lstSource->takeItem(lstSource->row(item));
    for (QPushButton* b : {cmdDel, cmdDelAll, cmdOK}) b->setEnabled(true);
    if (lstSource->count() == 0) {
        cmdAdd->setEnabled(false);
        cmdAddAll->setEnabled(false);
    } else {
        // Selecting the new first entry lets repeated presses of the button move the entries over
        // one after another.
        lstSource->setCurrentRow(0);
        lstSource->item(0)->setSelected(true);
    }
}

void frmExport::cmdDel_Click() {
    const QList<QListWidgetItem*> chosen = lstDist->selectedItems();
    if (chosen.isEmpty()) return;
    QListWidgetItem* item = chosen.front();
    addSource(*item);
    delete lstDist->takeItem(lstDist->row(item));
    // Leaves nothing selected, so the next exclusion needs a fresh choice; until then cmdDel_Click
    // returns at once even though its button is enabled.
    lstDist->clearSelection();
    lstDist->setCurrentRow(-1);
    cmdAdd->setEnabled(true);
    cmdAddAll->setEnabled(true);
    if (lstDist->count() == 0)
        for (QPushButton* b : {cmdDel, cmdDelAll, cmdOK}) b->setEnabled(false);
}

// Empties one list into the other. Going to the target list the entries keep their order and
// follow those already there; going back, addSource sorts each one into place.
void frmExport::moveAll(bool include) {
    QListWidget* from = include ? lstSource : lstDist;
    // The first remaining entry each time, as many times as there were entries.
    for (int n = from->count(); n > 0; --n) {
        // Taking row 0 moves the rest up, so the same index serves every turn. The unique_ptr
        // deletes the old item after its copy has been made.
        const std::unique_ptr<QListWidgetItem> first(from->takeItem(0));
        if (include)
            addTarget(*first);
        else
            addSource(*first);
    }
    // One list is now empty and the other holds everything, so the two groups of buttons get
    // opposite states.
    for (QPushButton* b : {cmdOK, cmdDel, cmdDelAll}) b->setEnabled(include);
    cmdAdd->setEnabled(!include);
    cmdAddAll->setEnabled(!include);
}

void frmExport::cmdAddAll_Click() { moveAll(true); }
void frmExport::cmdDelAll_Click() { moveAll(false); }

// Shows the picture of the chosen target and sets its caption in bold. Both buttons are gone
// through, so that the one chosen before loses its bold font.
void frmExport::optConvert_Click(int index) {
    const bool excel = index == 1;
    pctWord->setVisible(!excel);
    pctExcel->setVisible(excel);
    for (int i = 0; i < 2; ++i) {
        QFont f = optConvert[i]->font();
        f.setBold(i == index);
        optConvert[i]->setFont(f);
    }
}

void frmExport::cmdOK_Click() {
    if (lstDist->count() == 0) return;
    QList<exchange::ExportEntry> entries;
    // Entries go out in list order, each with its table pointer, null for the diagram, and a flag
    // that is true when checked, which Label4 explains to the user as a landscape sheet.
    for (int i = 0; i < lstDist->count(); ++i)
        entries.append({tableOf(*lstDist->item(i)), lstDist->item(i)->checkState() == Qt::Checked});
    if (optConvert[0]->isChecked())
        exchange::ExportToWord(entries);
    else
        exchange::ExportToExcel(entries);
    // The dialog stays open until the exporter has returned.
    accept();
}
