/*
 * Takes a set of eight points, each with a name, amplitude and phase, together with a plane and a
 * direction, and stores it as one new Config row and one Chuv row. The form starts from the
 * current row of the open frmTableChuv when gChuvEdit is set, otherwise from the job header in the
 * global state. The header lives in info_, apart from that state, until it is saved.
 * cmdRecord_Click checks the fields, writes both rows in one transaction, refreshes the table
 * window and clears the form for another set under the same header.
 */
#include "tables/frmEditDataChuv.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "calc/Sensitivity.h"
#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/MsgBox.h"
#include "shell/MainWindow.h"
#include "state/State.h"
#include "tables/frmTableChuv.h"

namespace {

// Goes into the Remark column of the Config row; info_.remark is shown in the description but not
// stored there.
const QString kMarker = QStringLiteral("Ручной ввод КБЧ");
const QString kTitle = QStringLiteral("Ручной ввод");

QString pointName(int i) { return QStringLiteral("Подш. №%1").arg(i); }

QString cellText(const QVariant& v) {
    // A Null cell becomes an empty text, which cmdRecord_Click does not accept as a number, so
    // such a cell must be filled in before saving.
    if (dao::IsNull(v)) return QString();
    if (v.typeId() == QMetaType::Double) return vb::DoubleText(v.toDouble());
    return v.toString();
}

}  // namespace

frmEditDataChuv::frmEditDataChuv() : Form(nullptr) {
    setObjectName(QStringLiteral("frmEditDataChuv"));
    setWindowTitle(kTitle);
    // The window is destroyed when closed, so a pointer returned by Show must not be kept beyond
    // that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* points = new QGroupBox(QStringLiteral("Подшипники"), this);
    auto* grid = new QGridLayout(points);
    grid->addWidget(new QLabel(QStringLiteral("Название"), points), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Амплитуда"), points), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Фаза"), points), 0, 2);
    auto edit = [this](QWidget* parent, const QString& name, int i) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("%1%2").arg(name).arg(i));
        e->installEventFilter(this);
        // textEdited comes from the user's typing and not from setText, so filling or clearing the
        // form does not enable the button. cmdRecord is created further down; the lambda reads the
        // member only when the signal arrives.
        connect(e, &QLineEdit::textEdited, this, [this] { cmdRecord->setEnabled(true); });
        return e;
    };
    // Index 0 of the arrays stays unused: 1 to 8 match the column names Name1 to Name8, A1 to A8
    // and F1 to F8, and grid row 0 holds the headings.
    for (int i = 1; i <= 8; ++i) {
        txtPodsch[i] = edit(points, QStringLiteral("txtPodsch"), i);
        txtA[i] = edit(points, QStringLiteral("txtA"), i);
        txtF[i] = edit(points, QStringLiteral("txtF"), i);
        txtPodsch[i]->setText(pointName(i));
        txtA[i]->setText(QStringLiteral("0"));
        txtF[i]->setText(QStringLiteral("0"));
        grid->addWidget(txtPodsch[i], i, 0);
        grid->addWidget(txtA[i], i, 1);
        grid->addWidget(txtF[i], i, 2);
    }

    auto* form = new QGridLayout();
    form->addWidget(new QLabel(QStringLiteral("Плоскость установки"), this), 0, 0);
    txtPloskost = new QLineEdit(this);
    txtPloskost->setObjectName(QStringLiteral("txtPloskost"));
    txtPloskost->installEventFilter(this);
    connect(txtPloskost, &QLineEdit::textEdited, this, [this] { cmdRecord->setEnabled(true); });
    form->addWidget(txtPloskost, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Направление"), this), 1, 0);
    cmbDirection = new QComboBox(this);
    cmbDirection->setObjectName(QStringLiteral("cmbDirection"));
    // Direction d stands at index d - 1, so direction 3 is item 2; cmdRecord_Click adds the 1
    // back. The order of the items must therefore stay that of gDirectionName.
    for (int d = 1; d <= 6; ++d) cmbDirection->addItem(gDirectionName[d]);
    connect(cmbDirection, &QComboBox::activated, this, [this] { cmdRecord->setEnabled(true); });
    form->addWidget(cmbDirection, 1, 1);

    auto* about = new QGroupBox(QStringLiteral("Описание"), this);
    auto* aboutLayout = new QVBoxLayout(about);
    lblInfo = new QLabel(about);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setMinimumWidth(260);
    lblInfo->setWordWrap(true);
    aboutLayout->addWidget(lblInfo);

    cmdEdit = new QPushButton(QStringLiteral("Изменить"), this);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdRecord = new QPushButton(QStringLiteral("Записать"), this);
    cmdRecord->setObjectName(QStringLiteral("cmdRecord"));
    cmdClose = new QPushButton(QStringLiteral("Закрыть"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdEdit, &QPushButton::clicked, this, &frmEditDataChuv::cmdEdit_Click);
    connect(cmdRecord, &QPushButton::clicked, this, &frmEditDataChuv::cmdRecord_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    auto* right = new QVBoxLayout();
    right->addWidget(about);
    right->addLayout(form);
    right->addStretch();
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(cmdEdit);
    buttons->addWidget(cmdRecord);
    buttons->addWidget(cmdClose);
    right->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addWidget(points);
    top->addLayout(right);

    if (gChuvEdit) {
        fillFromSensitivityRow();
    } else {
        info_ = frame::JobHeader::FromState();
        PrintInfo();
    }
}

frmEditDataChuv* frmEditDataChuv::Show() {
    // A window already open is brought forward as it is, with its typed values; gChuvEdit has no
    // effect on it.
    if (frmEditDataChuv* open = forms::existing<frmEditDataChuv>()) {
        forms::bringToFront(open);
        return open;
    }
    const bool adding = !gChuvEdit;
    // Opened from the main window: over it, not in the screen's corner on its menus.
    QWidget* from = QApplication::activeWindow();
    frmEditDataChuv* w = forms::instance<frmEditDataChuv>();
    forms::placeNewWindow(w, from);
    w->show();
    forms::bringToFront(w);
    // A new set begins with the question for its header. It comes after show, so that the dialog
    // has a visible window to open over.
    if (adding) w->cmdEdit_Click();
    return w;
}

void frmEditDataChuv::fillFromSensitivityRow() {
    frmTableChuv* table = forms::existing<frmTableChuv>();
    dao::Recordset* rs = table ? table->datData->Recordset() : nullptr;
    // The row is used only if the table window is open, stands on a row and its recordset has
    // TypeAgr; otherwise the form starts as for a new set.
    if (!rs || rs->Eof() || rs->Bof() || !rs->HasField(QStringLiteral("TypeAgr"))) {
        info_ = frame::JobHeader::FromState();
        PrintInfo();
        return;
    }
    info_.date = rs->Value("Date").toDateTime();
    info_.stancia = rs->Value("Stancia").toString();
    info_.agregat = rs->Value("Agregat").toString();
    info_.type = rs->Value("TypeAgr").toString();
    info_.remark = rs->Value("Remark").toString();
    info_.men = rs->Value("Men").toString();
    // Has to come before the direction is set below, because PrintInfo puts the combo box back to
    // its first item.
    PrintInfo();
    txtPloskost->setText(rs->Value("P").toString());
    // A name that is not in the list gives -1, no selection, and cmdRecord_Click then asks for a
    // direction before it saves.
    cmbDirection->setCurrentIndex(cmbDirection->findText(rs->Value("Direction").toString()));
    for (int i = 1; i <= 8; ++i) {
        txtPodsch[i]->setText(rs->Value(QStringLiteral("Name%1").arg(i)).toString());
        txtA[i]->setText(cellText(rs->Value(QStringLiteral("A%1").arg(i))));
        txtF[i]->setText(cellText(rs->Value(QStringLiteral("F%1").arg(i))));
    }
}

void frmEditDataChuv::PrintInfo() {
    // The six texts are passed in one arg call, which replaces all the markers in a single pass; a
    // "%1" inside a remark is therefore shown as typed.
    lblInfo->setText(QStringLiteral("Дата: %1\r\nСтанция: %2\r\nАгрегат: %3\r\nТип: %4\r\nОписание: %5\r\n"
                                    "Специалист: %6")
                         .arg(info_.date.isValid() ? vb::DateText(info_.date) : QString(), info_.stancia,
                              info_.agregat, info_.type, info_.remark, info_.men));
    cmbDirection->setCurrentIndex(0);
}

void frmEditDataChuv::cmdEdit_Click() {
    // The header dialog works on the global state, so the state is lent to it: the open job's
    // header is put aside, info_ takes its place, the answer is read back and the saved header
    // returns. Reading info_ after the last step would fetch the open job's header instead.
    const frame::JobHeader saved = frame::JobHeader::FromState();
    info_.ToState();
    // A cancelled dialog keeps the description shown so far.
    shell::MainWindow* m = shell::Main();
    if (m && m->AskJobHeader(this)) info_ = frame::JobHeader::FromState();
    saved.ToState();
    PrintInfo();
}

void frmEditDataChuv::cmdRecord_Click() {
    // Blanks around the number are ignored here and again where it is parsed. The later
    // ParseNumber results are dereferenced directly, so both amplitude and phase must pass this
    // check first.
    auto numeric = [](QLineEdit* e) {
        const QString t = e->text().trimmed();
        return !t.isEmpty() && vb::IsNumeric(t);
    };
    // The checks stop at the first field that fails and put the focus there without a message;
    // nothing has been written by then.
    if (txtPloskost->text().trimmed().isEmpty()) {
        txtPloskost->setFocus();
        return;
    }
    for (int i = 1; i <= 8; ++i) {
        if (txtPodsch[i]->text().trimmed().isEmpty()) {
            txtPodsch[i]->setFocus();
            return;
        }
        if (!numeric(txtA[i])) {
            txtA[i]->setFocus();
            return;
        }
        if (!numeric(txtF[i])) {
            txtF[i]->setFocus();
            return;
        }
    }
    // A set without a direction would be shown nowhere.
    if (cmbDirection->currentIndex() < 0) {
        cmbDirection->setFocus();
        return;
    }
    if (!fitsItsField()) return;
    try {
        // Leaving the block without commit undoes the work, so a Config row cannot remain without
        // its Chuv row if the second insert fails.
        dao::Database::Transaction t(*gDB);
        const int stancia = frame::ReferenceCode(QStringLiteral("Stancia"), info_.stancia);
        const int agregat = frame::ReferenceCode(QStringLiteral("Agregat"), info_.agregat);
        const int type = frame::ReferenceCode(QStringLiteral("Type"), info_.type);
        const int men = frame::ReferenceCode(QStringLiteral("Men"), info_.men);
        dao::Params config;
        for (int i = 1; i <= 8; ++i) config.push_back(txtPodsch[i]->text());
        // The values must follow the column order of the INSERT: eight names, four codes, the
        // marker and the date, 14 in all. An invalid date is passed as Null.
        config.insert(config.end(), {stancia, agregat, type, men, kMarker,
                                     info_.date.isValid() ? QVariant(info_.date) : QVariant()});
        gDB->Execute(QStringLiteral("INSERT INTO Config (Name1, Name2, Name3, Name4, Name5, Name6, Name7, "
                                    "Name8, Stancia, Agregat, Type, Men, Remark, Date) VALUES (?, ?, ?, "
                                    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     config);
        // SQLite gives the rowid of the latest insert on this connection, so this must be read
        // before anything else is inserted. It links the Chuv row to its Config row.
        const int key = gDB->Scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
        // Again in column order: 3 values here, 8 pairs of amplitude and phase, then status and
        // direction, which makes 21. N is 1 because each saved set gets a Key of its own.
        dao::Params chuv = {key, 1, txtPloskost->text()};
        for (int i = 1; i <= 8; ++i) {
            chuv.push_back(*vb::ParseNumber(txtA[i]->text().trimmed()));
            // The phase is stored as a whole number, the amplitude with its fraction.
            chuv.push_back(vb::CLng(*vb::ParseNumber(txtF[i]->text().trimmed())));
        }
        chuv.insert(chuv.end(), {calc::kStatusManual, cmbDirection->currentIndex() + 1});
        gDB->Execute(QStringLiteral("INSERT INTO Chuv (Key, N, P, A1, F1, A2, F2, A3, F3, A4, F4, A5, F5, A6, "
                                    "F6, A7, F7, A8, F8, Status, Direction) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     chuv);
        t.commit();
    } catch (const std::exception& e) {
        // A phase beyond the Long range, or the engine refusing the row: nothing is written.
        const auto* d = dynamic_cast<const dao::Error*>(&e);
        // A dao::Error carries its own message, other exceptions give what(). The return keeps the
        // typed values in the form, so they can be corrected and saved again.
        forms::MsgBox(d ? d->message() : QString::fromUtf8(e.what()), forms::vbExclamation, kTitle);
        return;
    }
    // Done only after the commit, so that the table window reads the new set.
    if (frmTableChuv* table = forms::existing<frmTableChuv>()) table->datData->Refresh();
    forms::MsgBox(QStringLiteral("Данные благополучно записаны."), forms::vbInformation, kTitle);
    clearForNextSet();
}

bool frmEditDataChuv::fitsItsField() {
    // The amplitudes are stored as Singles and the phases as Longs: a value beyond them
    // is refused as the grid refuses it, by its field, before anything is written.
    for (int i = 1; i <= 8; ++i) {
        const std::pair<QLineEdit*, dao::FieldType> fields[] = {{txtA[i], dao::FieldType::Single},
                                                                {txtF[i], dao::FieldType::Long}};
        for (const auto& [edit, type] : fields) {
            const QString text = edit->text().trimmed();
            try {
                // Called only for the exception it throws; the converted value is dropped. A phase
                // of 3000000000, for example, exceeds the Long maximum of 2147483647. The text
                // must already have passed the numeric check in cmdRecord_Click.
                dao::ToStorage(type, *vb::ParseNumber(text));
            } catch (const dao::Error& e) {
                // The message names the point as the user typed it, with a letter for the column,
                // such as "Подш. №3 (Ф)".
                const QString caption = txtPodsch[i]->text().trimmed() +
                                        (type == dao::FieldType::Single ? QStringLiteral(" (A)")
                                                                        : QStringLiteral(" (Ф)"));
                forms::MsgBox(QStringLiteral("Поле «%1»: значение «%2» не подходит (%3).")
                                  .arg(caption, text, e.message()),
                              forms::vbExclamation, kTitle);
                edit->setFocus();
                return false;
            }
        }
    }
    return true;
}

void frmEditDataChuv::clearForNextSet() {
    // info_ is left alone, so the next set is saved under the same header unless cmdEdit changes
    // it.
    txtPloskost->clear();
    cmbDirection->setCurrentIndex(0);
    for (int i = 1; i <= 8; ++i) {
        txtPodsch[i]->setText(pointName(i));
        txtA[i]->setText(QStringLiteral("0"));
        txtF[i]->setText(QStringLiteral("0"));
    }
    // Stays disabled until the user edits a field or picks a direction, so a second click does not
    // store an empty set.
    cmdRecord->setEnabled(false);
}

bool frmEditDataChuv::eventFilter(QObject* watched, QEvent* e) {
    // Entering a field selects its whole text, ready to be typed over.
    if (e->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    return Form::eventFilter(watched, e);
}
