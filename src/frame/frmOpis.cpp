/*
 * Edits a job's header in a modal dialog that uses the global header values as both input and
 * output. The constructor fills the name lists and shows the current values; OK checks the fields,
 * stores them in the globals and registers the names before accepting. Cancelling empties gRemark,
 * which OK never leaves empty, so that one value tells Ask how the dialog ended. A failed check
 * can leave the globals partly overwritten, so EditOpenJob keeps a copy to put back.
 */
#include "frame/frmOpis.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "forms/DialogButtons.h"
#include "forms/MsgBox.h"
#include "state/JobOps.h"
#include "frame/frmMain.h"
#include "shell/CommandRegistry.h"

namespace {

constexpr int kMaxText = 255;

QComboBox* nameCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // Pressing Enter does not add typed text to the drop-down list; a new name is registered when
    // OK reaches ReferenceCode.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(320);
    return c;
}

}  // namespace

frmOpis::frmOpis(QWidget* owner) : Form(nullptr, owner) {
    setObjectName(QStringLiteral("frmOpis"));
    setWindowTitle(QStringLiteral("Описание работы"));
    setModal(true);

    dbcStancia = nameCombo(this, "dbcStancia");
    dbcAgregat = nameCombo(this, "dbcAgregat");
    dbcType = nameCombo(this, "dbcType");
    dbcMen = nameCombo(this, "dbcMen");
    dtpRemDate = new forms::DateField(this);
    dtpRemDate->setObjectName(QStringLiteral("dtpRemDate"));
    txtRem = new QLineEdit(this);
    txtRem->setObjectName(QStringLiteral("txtRem"));
    txtRem->installEventFilter(this);


    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Станция"), dbcStancia);
    form->addRow(QStringLiteral("Агрегат"), dbcAgregat);
    form->addRow(QStringLiteral("Тип"), dbcType);
    form->addRow(QStringLiteral("Дата"), dtpRemDate);
    form->addRow(QStringLiteral("Описание"), txtRem);
    form->addRow(QStringLiteral("Специалист"), dbcMen);
    auto* buttons = forms::OkCancelRow(this, cmdOK, cmdCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);

    // Tab walks the fields as they stand on screen, not in the order they were made.
    const QWidget* order[] = {dbcStancia, dbcAgregat, dbcType, dtpRemDate, txtRem, dbcMen, cmdOK, cmdCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));

    connect(cmdOK, &QPushButton::clicked, this, &frmOpis::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOpis::reject);

    // The lists must be filled before the texts are set: fillNames clears the combo, and Qt makes
    // the first item added to an empty combo current, which would overwrite the job's name.
    fillNames(dbcStancia, QStringLiteral("Stancia"));
    fillNames(dbcAgregat, QStringLiteral("Agregat"));
    fillNames(dbcType, QStringLiteral("Type"));
    fillNames(dbcMen, QStringLiteral("Men"));
    txtRem->setText(gRemark);
    dbcMen->setEditText(gMenName);
    dbcStancia->setEditText(gStanciaName);
    dbcAgregat->setEditText(gAgregatName);
    dbcType->setEditText(gTypeName);
    dtpRemDate->setDate(gDate.isValid() ? gDate.date() : QDate::currentDate());
}

// The table name goes straight into the SQL text, so it has to stay a fixed name from the code, as
// in the constructor's four calls.
void frmOpis::fillNames(QComboBox* combo, const QString& table) {
    combo->clear();
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT Name FROM %1 ORDER BY Name").arg(table));
    if (rs->RecordCount() == 0) return;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) combo->addItem(rs->Value("Name").toString());
}

bool frmOpis::Ask(QWidget* owner) {
    auto* d = new frmOpis(owner);
    d->exec();  // deletes the dialog; the answer is in the header values
    return !gRemark.isEmpty();
}

bool frmOpis::EditOpenJob(QWidget* owner) {
    const int key = OpenJobKey();
    if (key == 0) return false;
    // The copy is taken before the dialog runs because even a cancelled one may have changed the
    // globals: takeRequired and takeDate store values before the later checks are done.
    const frame::JobHeader saved = frame::JobHeader::FromState();
    if (!Ask(owner)) {
        saved.ToState();
        return false;
    }
    try {
        frame::WriteJobHeader(key);
    } catch (const dao::Error& e) {
        // What is shown and printed stays what the database holds.
        saved.ToState();
        forms::MsgBox(e.message(), forms::vbCritical, QStringLiteral("Описание работы"));
        return false;
    }
    if (frmMain* m = forms::existing<frmMain>()) m->OutputStatusbar();
    // Both drawings depend on the unit type.
    if (gViewLineLoaded) shell::Procedures().DrawShaftLine();
    if (gDiagramLoaded) shell::Procedures().DrawDiagram();
    return true;
}

// Escape and the close box also arrive here through QDialog, so they count as a cancel too. Just
// gRemark is reset; restoring the other globals is up to the caller.
void frmOpis::reject() {
    gRemark.clear();
    QDialog::reject();
}

// The selection waits for a zero timer because the mouse press is handled after the focus event
// and would undo a selection made at once. With txtRem as context, the call is dropped if the
// field is destroyed first.
bool frmOpis::eventFilter(QObject* watched, QEvent* e) {
    // The whole description is selected on entry, also when the focus comes by mouse.
    if (watched == txtRem && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtRem, [this] { txtRem->selectAll(); });
    return Form::eventFilter(watched, e);
}

// Stores the trimmed texts in screen order and stops at the first empty one, which gets the focus
// without a message. A description of three spaces becomes "" and fails; by then station, unit and
// type are already stored.
bool frmOpis::takeRequired() {
    struct Field {
        QWidget* control;
        QString text;
        QString* value;
    };
    const Field fields[] = {{dbcStancia, dbcStancia->currentText(), &gStanciaName},
                            {dbcAgregat, dbcAgregat->currentText(), &gAgregatName},
                            {dbcType, dbcType->currentText(), &gTypeName},
                            {txtRem, txtRem->text(), &gRemark},
                            {dbcMen, dbcMen->currentText(), &gMenName}};
    for (const Field& f : fields) {
        *f.value = f.text.trimmed();
        if (f.value->isEmpty()) {
            f.control->setFocus();
            return false;
        }
    }
    return true;
}

// Works on the globals, so it must follow takeRequired. A 300-character description is cut to its
// first 255, and OK in the message moves on to the next value.
bool frmOpis::cutLongTexts() {
    struct Field {
        QString* value;
        const char16_t* title;
    };
    const Field fields[] = {{&gRemark, u"Описание"},
                            {&gMenName, u"Специалист"},
                            {&gStanciaName, u"Станция"},
                            {&gAgregatName, u"Агрегат"},
                            {&gTypeName, u"Тип агрегата"}};
    for (const Field& f : fields) {
        if (f.value->size() <= kMaxText) continue;
        *f.value = f.value->left(kMaxText);
        const int answer = forms::MsgBox(
            QStringLiteral(
                "Текст превышает допустимую длину (255 символов), произошло обрезание:\r\n") +
                *f.value,
            forms::vbOKCancel | forms::vbInformation, QString::fromUtf16(f.title));
        // The field still holds the full text, as just the global was cut, so the next OK reads
        // and measures it afresh.
        if (answer == forms::vbCancel) return false;
    }
    return true;
}

// A date the calendar does not have is refused, never turned into another one.
bool frmOpis::takeDate() {
    const QDate date = dtpRemDate->date();
    if (!date.isValid()) {
        // Underscores are dropped before the text is quoted: "31.02.20__" appears as "31.02.20".
        const QString shown = dtpRemDate->displayText().remove(u'_');
        forms::MsgBox(
            dtpRemDate->isBlank()
                ? QStringLiteral("Введите дату работы в виде ДД.ММ.ГГГГ, например 15.03.2025.")
                : QStringLiteral(
                      "Даты %1 нет в календаре.\r\nВведите дату работы в виде ДД.ММ.ГГГГ, "
                      "например 15.03.2025.")
                      .arg(shown),
            forms::vbExclamation, QStringLiteral("Дата"));
        dtpRemDate->setFocus(Qt::OtherFocusReason);
        dtpRemDate->selectAll();
        return false;
    }
    gDate = QDateTime(date, QTime(0, 0));
    return true;
}

// The names are registered last, already trimmed and cut, so the reference books get the same text
// as the header. A database error skips accept() and leaves the dialog open for another try or a
// cancel.
void frmOpis::cmdOK_Click() {
    if (!takeRequired() || !takeDate()) return;
    if (!cutLongTexts()) return;
    try {
        for (const auto& [table, name] : {std::pair{QStringLiteral("Men"), gMenName},
                                          std::pair{QStringLiteral("Stancia"), gStanciaName},
                                          std::pair{QStringLiteral("Agregat"), gAgregatName},
                                          std::pair{QStringLiteral("Type"), gTypeName}})
            frame::ReferenceCode(table, name);
    } catch (const dao::Error& e) {
        forms::MsgBox(e.message(), forms::vbCritical, windowTitle());
        return;
    }
    accept();
}
