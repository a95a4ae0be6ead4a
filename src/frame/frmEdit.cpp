/*
 * Edits one database table through a list of names. The constructor copies the table name from
 * gSource, opens the table through datTemp and fills the list; from then on the list holds names
 * only, no codes. Each command therefore takes the selected name, has locate turn it into a Code,
 * writes one SQL statement and reads the list anew with refreshList. Since prompts let other
 * windows change the table meanwhile, edit and delete look the code up again just before they
 * write.
 */
#include "frame/frmEdit.h"

#include <QResizeEvent>

#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/MsgBox.h"
#include "frame/WindowUtils.h"
#include "state/State.h"

namespace {

// The Name field of every reference table holds this many characters.
constexpr int kMaxName = 255;

// Put before the prompt of each InputBox here, to move its text down by blank lines.
const QString kBreaks = QStringLiteral("\r\n\r\n\r\n\r\n");

// Indexed by the spoke field number; kSpokeFields and the cases of SpokeValue follow the same
// order, so the three change together.
const char* const kSpokePrompts[] = {
    "Введите количество спиц ротора генератора:",
    "Введите угол первой спицы ротора генератора:",
    "Введите направление отсчета спиц ротора генератора (0 - по часовой стрелке; 1 - против "
    "часовой стрелки):"};
const char* const kSpokeFields[] = {"SpicaN", "SpicaF", "SpicaD"};

// Only the four reference tables ever reach an SQL text.
bool knownTable(const QString& t) {
    // A table name cannot be bound as a parameter and is pasted into the statements, hence this
    // check. The comparison is exact, letter case included.
    return t == u"Stancia" || t == u"Agregat" || t == u"Type" || t == u"Men";
}

// A twip is 1/1440 inch; at 96 dpi 15 of them make a pixel, so a button of 1095 by 375 becomes 73
// by 25.
int px(int twips) { return vb::TwipsToPixels(twips); }

}  // namespace

frmEdit::frmEdit(QWidget* owner) : QDialog(owner), table_(gSource) {
    setObjectName(QStringLiteral("frmEdit"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setProperty("Tag", QStringLiteral("ED"));
    setWindowTitle(gSourceCaption);
    setSizeGripEnabled(true);

    dblEdit = new QListWidget(this);
    dblEdit->setObjectName(QStringLiteral("dblEdit"));
    datTemp = new forms::DataControl(this);
    datTemp->setObjectName(QStringLiteral("datTemp"));
    datConfig = new forms::DataControl(this);
    datConfig->setObjectName(QStringLiteral("datConfig"));

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default, and a focused one would take over Enter;
        // switched off, Enter stays with the default button, cmdClose.
        b->setAutoDefault(false);
        b->resize(px(1095), px(375));
        return b;
    };
    cmdAdd = button("cmdAdd", "Добавить");
    cmdDel = button("cmdDel", "Удалить");
    cmdEdit = button("cmdEdit", "Изменить");
    cmdClose = button("cmdClose", "Закрыть");
    cmdClose->setDefault(true);
    setSelectionButtons(false);

    // Selection, not the current row: the list makes its first row current as it takes
    // the focus, and that chooses nothing.
    connect(dblEdit, &QListWidget::itemSelectionChanged, this, [this] { dblEdit_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, &frmEdit::cmdAdd_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmEdit::cmdDel_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmEdit::cmdEdit_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // For an unknown table no source is set, and locate, cmdAdd_Click and cmdEdit_Click turn it
    // away as well.
    if (knownTable(table_)) {
        datTemp->setDatabase(gDB);
        // Code after Name: entries of the same name keep one order in the list and
        // wherever one is looked up by name.
        datTemp->setRecordSource(QStringLiteral("SELECT * FROM %1 ORDER BY Name, Code").arg(table_));
        datConfig->setDatabase(gDB);
        datConfig->setRecordSource(QStringLiteral("Select * From Config"));
        datConfig->Refresh();
    }
    refreshList();
    // The default size comes before LoadFormPosition; set afterwards, it would override a size
    // applied there.
    resize(px(5400), px(3900));
    frame::LoadFormPosition(this);
}

frmEdit::~frmEdit() = default;

// The window deletes itself when it closes (WA_DeleteOnClose), so the returned pointer is good
// only until then.
frmEdit* frmEdit::ShowNew(QWidget* owner) {
    auto* e = new frmEdit(owner);
    e->show();
    e->raise();
    e->activateWindow();
    return e;
}

void frmEdit::setSelectionButtons(bool enabled) {
    cmdDel->setEnabled(enabled);
    cmdEdit->setEnabled(enabled);
}

// Signals are blocked so that clearing and refilling do not run dblEdit_Click. The selection is
// lost, and the buttons are not touched: the caller sets them. If Refresh fails the list stays
// empty.
void frmEdit::refreshList() {
    dblEdit->blockSignals(true);
    dblEdit->clear();
    if (datTemp->Refresh()) {
        dao::Recordset* rs = datTemp->Recordset();
        if (rs->RecordCount() > 0)
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                dblEdit->addItem(rs->Value("Name").toString());
    }
    dblEdit->setCurrentRow(-1);
    dblEdit->blockSignals(false);
}

// A QListWidget selects one item at a time by default, so the first is the only one. An entry with
// an empty name reads the same as no selection.
QString frmEdit::selectedName() const {
    const QList<QListWidgetItem*> items = dblEdit->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// Only switches the buttons on; they go off in cmdEdit_Click and cmdDel_Click after a successful
// write.
void frmEdit::dblEdit_Click() {
    if (!selectedName().isEmpty()) setSelectionButtons(true);
}

// The order matches that of the list: of two entries with the same name and codes 3 and 8 the
// answer is 3, whichever is selected.
std::optional<int> frmEdit::locate(const QString& name) const {
    if (!knownTable(table_) || !gDB) return std::nullopt;
    const QVariant code = gDB->Scalar(
        QStringLiteral("SELECT Code FROM %1 WHERE Name=? ORDER BY Name, Code").arg(table_), {name});
    if (dao::IsNull(code)) return std::nullopt;
    return code.toInt();
}

// Counts UTF-16 units: 255 pass, 256 bring the message.
bool frmEdit::nameFits(const QString& name, const QString& title) const {
    if (name.size() <= kMaxName) return true;
    forms::MsgBox(QStringLiteral("Запись слишком длинная: допускается не более %1 символов.")
                      .arg(kMaxName),
                  forms::vbExclamation | forms::vbOKOnly, title);
    return false;
}

void frmEdit::cmdAdd_Click() {
    const QString title = QStringLiteral("Добавление");
    const QString name =
        forms::InputBox(kBreaks + QStringLiteral("Введите новую запись:"), title).trimmed();
    if (name.isEmpty() || !knownTable(table_) || !nameFits(name, title)) return;
    if (locate(name)) {
        forms::MsgBox(QStringLiteral("Такая запись уже имеется."),
                      forms::vbExclamation | forms::vbOKOnly, title);
        return;
    }
    try {
        // Only Name is given; the Code is left to the database.
        gDB->Execute(QStringLiteral("INSERT INTO %1 (Name) VALUES (?)").arg(table_), {name});
    } catch (const dao::Error& e) {
        forms::MsgBox(e.message(), forms::vbCritical, title);
        return;
    }
    const bool buttons = cmdDel->isEnabled();
    refreshList();
    setSelectionButtons(buttons);
}

// Examples: a count of -3 becomes 0; an angle of -30 becomes 330 and 725 becomes 5, while 360
// stays 360, so angles run from 0 to 360 inclusive; a direction above 0 becomes 1, anything else
// 0. A number too large for CLng counts as no number.
std::optional<int> frmEdit::SpokeValue(int field, const QString& answer) {
    const std::optional<double> number = vb::ParseNumber(answer);
    if (!number) return std::nullopt;
    int n = 0;
    try {
        n = vb::CLng(*number);
    } catch (const vb::Overflow&) {
        return std::nullopt;
    }
    switch (field) {
    case 0:
        return std::max(n, 0);
    case 1:
        while (n < 0) n += 360;
        while (n > 360) n -= 360;
        return n;
    default:
        return n > 0 ? 1 : 0;
    }
}

std::optional<int> frmEdit::askSpoke(int field, const QVariant& current) {
    QString shown = dao::IsNull(current) ? QString() : current.toString();
    for (;;) {
        const QString answer = forms::InputBox(kBreaks + QString::fromUtf8(kSpokePrompts[field]),
                                               QStringLiteral("Изменение"), shown)
                                   .trimmed();
        if (answer.isEmpty()) return std::nullopt;
        // Asked again until it is a number: nothing is written meanwhile.
        if (const std::optional<int> v = SpokeValue(field, answer)) return v;
        // The rejected text is offered again, so the user can correct it instead of starting over.
        shown = answer;
    }
}

void frmEdit::cmdEdit_Click() {
    const QString title = QStringLiteral("Изменение");
    const QString selected = selectedName();
    const QString name =
        forms::InputBox(kBreaks + QStringLiteral("Измените запись:"), title, selected).trimmed();
    if (name.isEmpty() || !knownTable(table_) || !nameFits(name, title)) return;

    // Parameters are matched to the question marks by position, so `params` and `assignments` must
    // grow together: for Type the order is Name, SpicaN, SpicaF, SpicaD and last the Code of the
    // WHERE clause.
    dao::Params params = {name};
    QString assignments = QStringLiteral("Name=?");
    if (table_ == u"Type") {
        const std::optional<int> code = locate(selected);
        if (!code) return;
        auto row = gDB->OpenRecordset(
            QStringLiteral("SELECT SpicaN, SpicaF, SpicaD FROM Type WHERE Code=?"), {*code});
        if (row->Eof()) return;
        for (int f = 0; f < 3; ++f) {
            const std::optional<int> v = askSpoke(f, row->Value(QString::fromLatin1(kSpokeFields[f])));
            // An empty answer drops the whole edit, the new name included, as nothing has been
            // written yet.
            if (!v) return;
            assignments += QStringLiteral(", %1=?").arg(QLatin1String(kSpokeFields[f]));
            params.push_back(*v);
        }
    }
    // Located again: the list may have changed while the prompts were open.
    const std::optional<int> code = locate(selected);
    if (!code) return;
    params.push_back(*code);
    try {
        gDB->Execute(QStringLiteral("UPDATE %1 SET %2 WHERE Code=?").arg(table_, assignments),
                     params);
    } catch (const dao::Error& e) {
        forms::MsgBox(e.message(), forms::vbCritical, title);
        return;
    }
    refreshList();
    setSelectionButtons(false);
}

void frmEdit::cmdDel_Click() {
    const QString title = QStringLiteral("Удаление");
    const QString name = selectedName();
    const std::optional<int> code = locate(name);
    if (!code) return;
    // Each reference table shares its name with the Config column that holds its codes, so table_
    // serves as the column here. locate has already turned away unknown tables and a missing
    // database.
    const bool referred = !dao::IsNull(gDB->Scalar(
        QStringLiteral("SELECT Key FROM Config WHERE %1=?").arg(table_), {*code}));
    // A reference changes only the wording and the icon: the entry can be deleted either way, and
    // this method leaves the Config rows as they are.
    const int answer =
        referred
            ? forms::MsgBox(QStringLiteral("На данную запись (") + name +
                                QStringLiteral("),\r\nимеется ссылка в списке диаграмм.\r\n\r\n"
                                               "Вы действительно желаете её удалить?"),
                            forms::vbYesNo | forms::vbExclamation, title)
            : forms::MsgBox(QStringLiteral("Вы действительно желаете удалить выбранную запись (") +
                                name + QStringLiteral(")?"),
                            forms::vbYesNo | forms::vbQuestion, title);
    if (answer != forms::vbYes) return;
    const std::optional<int> again = locate(name);
    if (!again) return;
    try {
        gDB->Execute(QStringLiteral("DELETE FROM %1 WHERE Code=?").arg(table_), {*again});
    } catch (const dao::Error& e) {
        forms::MsgBox(e.message(), forms::vbCritical, title);
        return;
    }
    refreshList();
    setSelectionButtons(false);
}

// The window has no layout, so the children are placed by hand. At 15 twips a pixel the default
// 360 by 260 window gives a list of 269 by 248 at (6, 6) and buttons at x 281 with tops at 136,
// 167, 198 and 229.
void frmEdit::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    const int w = e->size().width(), h = e->size().height();
    dblEdit->move(px(90), px(90));
    // A window too small for the margins leaves the list at its last size, as a width or height
    // below 1 is never set.
    if (w - px(1365) > 0) dblEdit->resize(w - px(1365), dblEdit->height());
    if (h - px(180) > 0) dblEdit->resize(dblEdit->width(), h - px(180));
    const int left = w - px(1185);
    const std::pair<QPushButton*, int> buttons[] = {
        {cmdAdd, 1860}, {cmdDel, 1395}, {cmdEdit, 930}, {cmdClose, 465}};
    for (const auto& [b, fromBottom] : buttons) {
        const int top = h - px(fromBottom);
        // Buttons that would start above the window's top edge are hidden; as the window gets
        // lower cmdAdd goes first and cmdClose last.
        b->setVisible(top >= 1);
        if (top >= 1 && left > 0) b->move(left, top);
    }
}

// cmdClose, Esc and the title bar all end here through reject. The position is saved before the
// base call, which hides the window and lets it be deleted; saved_ keeps a second call from saving
// again.
void frmEdit::done(int result) {
    if (!saved_) {
        saved_ = true;
        frame::SaveFormPosition(this);
    }
    QDialog::done(result);
}
