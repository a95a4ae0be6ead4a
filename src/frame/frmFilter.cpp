/*
 * Lets the user choose four filters and keeps them in global strings and in the settings. One
 * index ties a combo box to its entry in filterSlots, and so to its table, settings key and
 * global. The constructor fills the lists, may load saved values into the globals, then selects
 * what the globals hold; cmdOK_Click writes the choices back. An entry shows a plain name but
 * carries a LIKE pattern as its data, and that pattern is what gets stored, with "*" for no
 * filter.
 */
#include "frame/frmFilter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "dao/JetSql.h"
#include "forms/DialogButtons.h"
#include "state/Settings.h"

namespace {

// Shown in the lists only; the stored form is "*". cmdOK_Click compares against this text.
const QString kAll = QStringLiteral("Все");

struct FilterSlot {
    const char16_t* table;
    const char16_t* label;
    const char16_t* key;  // in the settings section "Filter"
    QString* value;
};

// The order is also the row order in the dialog and the index into cmbFilter. The slots point at
// the globals themselves, so writing through `value` changes the program's filter at once.
const std::array<FilterSlot, 4>& filterSlots() {
    static const std::array<FilterSlot, 4> s = {{
        {u"Stancia", u"Станция", u"Stancia", &gFilterStancia},
        {u"Agregat", u"Агрегат", u"Agregat", &gFilterAgregat},
        {u"Type", u"Тип агрегата", u"Type", &gFilterType},
        {u"Men", u"Специалист", u"Men", &gFilterMen},
    }};
    return s;
}

// Returned by reference, so that SetTableChuvHook can replace the one stored function; it is empty
// until then.
std::function<void()>& tableChuvHook() {
    static std::function<void()> h;
    return h;
}

}  // namespace

frmFilter::frmFilter(QWidget* owner) : Form(nullptr, owner) {
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Фильтр"));
    setModal(true);

    auto* frame2 = new QGroupBox(QStringLiteral("Фильтр"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* grid = new QGridLayout(frame2);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf16(filterSlots()[i].label), frame2);
        label->setObjectName(QStringLiteral("lblFilter%1").arg(i));
        cmbFilter[i] = new QComboBox(frame2);
        cmbFilter[i]->setObjectName(QStringLiteral("cmbFilter%1").arg(i));
        cmbFilter[i]->setMinimumWidth(260);
        grid->addWidget(label, i, 0);
        grid->addWidget(cmbFilter[i], i, 1);
    }
    chkSafeSet = new QCheckBox(QStringLiteral("Сохранять значения для последующих запусков"), this);
    chkSafeSet->setObjectName(QStringLiteral("chkSafeSet"));

    auto* frame1 = new QGroupBox(QStringLiteral("Описание"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto* image = new QLabel(frame1);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    auto* info = new QLabel(
        QStringLiteral(
            "Выберите определенный фильтр по искомой станции и (или) агрегату и т.д. "
            "При установки фильтра количество представленных данных будет сокращено "
            "согласно фильтру, следовательно для поиска нужной информации потребуется "
            "меньше времени и соответственно будут представлены только необходимые данные."),
        frame1);
    info->setObjectName(QStringLiteral("lblInfo"));
    info->setWordWrap(true);
    auto* infoRow = new QHBoxLayout(frame1);
    infoRow->addWidget(image, 0, Qt::AlignTop);
    infoRow->addWidget(info, 1);

    // OkCancelRow hands the buttons back through cmdOK and cmdCancel, which the connections below
    // need.
    auto* buttons = forms::OkCancelRow(this, cmdOK, cmdCancel);

    auto* top = new QVBoxLayout(this);
    top->addWidget(frame1);
    top->addWidget(frame2);
    top->addWidget(chkSafeSet);
    top->addLayout(buttons);

    // The lists must be full before select runs, or each saved filter would be taken for a name no
    // longer in the book.
    for (int i = 0; i < 4; ++i) AddListValue(QString::fromUtf16(filterSlots()[i].table), i);
    if (settings::GetBool(settings::kFilter, QStringLiteral("SafeSet"), false)) {
        chkSafeSet->setChecked(true);
        settings::SaveBool(settings::kFilter, QStringLiteral("SafeSet"), true);
        // From here on the saved values are the program's filters, OK or Cancel.
        for (const FilterSlot& s : filterSlots())
            *s.value = settings::GetSetting(settings::kFilter, QString::fromUtf16(s.key),
                                            QStringLiteral("*"));
    }
    for (int i = 0; i < 4; ++i) select(i, *filterSlots()[i].value);

    // Connected after the box has its initial state, so only later changes are written. They are
    // saved at once, and Cancel does not take them back.
    connect(chkSafeSet, &QCheckBox::toggled, this,
            [](bool on) { settings::SaveBool(settings::kFilter, QStringLiteral("SafeSet"), on); });
    connect(cmdOK, &QPushButton::clicked, this, &frmFilter::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFilter::reject);
}

// False says only that OK was not pressed: opening the dialog may already have loaded saved values
// into the globals.
bool frmFilter::ShowModal(QWidget* owner) {
    auto* d = new frmFilter(owner);
    return d->exec() == QDialog::Accepted;  // exec() deletes the dialog
}

void frmFilter::SetTableChuvHook(std::function<void()> hook) { tableChuvHook() = std::move(hook); }

// The first entry, kAll, gets no data; select and cmdOK_Click rely on it being at index 0 and
// handle it apart from the names.
void frmFilter::AddListValue(const QString& table, int index) {
    QComboBox* list = cmbFilter[index];
    list->clear();
    list->addItem(kAll);
    // Only the four constant table names come here.
    rsTemp = gDB->OpenRecordset(QStringLiteral("Select Name From %1 Order By Name").arg(table));
    // A chosen name filters by itself only, whatever wildcard characters it holds.
    if (rsTemp->RecordCount() > 0)
        for (rsTemp->MoveFirst(); !rsTemp->Eof(); rsTemp->MoveNext()) {
            const QString name = rsTemp->Value("Name").toString();
            list->addItem(name, dao::jet::LikeLiteral(name));
        }
    rsTemp.reset();
    list->setCurrentIndex(0);
}

// An empty value, like "*", means no filter. Others are looked up by their pattern, not by the
// name shown, and letter case counts.
void frmFilter::select(int index, const QString& value) {
    QComboBox* list = cmbFilter[index];
    if (value == u"*" || value.isEmpty()) {
        list->setCurrentIndex(0);
        return;
    }
    int at = list->findData(value, Qt::UserRole, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A filter whose name has since left the book stays what it is, as an extra entry.
    if (at < 0) {
        // A pattern that cannot be turned back into a plain name is shown raw. The data stays the
        // original value, so OK stores it unchanged.
        list->addItem(dao::jet::LiteralOfLike(value).value_or(value), value);
        at = list->count() - 1;
    }
    list->setCurrentIndex(at);
}

void frmFilter::cmdOK_Click() {
    for (int i = 0; i < 4; ++i) {
        // By text: a book name "Все" also means no filter, as it reads in the panels.
        const QString chosen = cmbFilter[i]->currentText();
        const QString text = chosen == kAll ? QStringLiteral("*") : cmbFilter[i]->currentData().toString();
        *filterSlots()[i].value = text;
        // Saved whether or not chkSafeSet is ticked; the tick decides if the next dialog reads the
        // values back.
        settings::SaveSetting(settings::kFilter, QString::fromUtf16(filterSlots()[i].key), text);
    }
    // Runs after the loop, so the hook finds all four filters updated, and before the dialog
    // closes. The second test is needed because calling an empty std::function throws.
    if (gTableChuvLoaded && tableChuvHook()) tableChuvHook()();
    accept();
}
