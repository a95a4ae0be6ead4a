/*
 * Shows one bearing of the catalogue at a time and turns its relative frequencies into hertz at
 * the chosen shaft speed. The work runs on signals: a choice in the list writes the fields, a
 * changed relative frequency recomputes its own result, and a changed speed box updates the other
 * one and then all four results. The list is filled from datData, while the details and the search
 * use the global rsBearning, so the two are matched by Code. The constructor connects the signals
 * after the starting texts are set and before the catalogue is read.
 */
#include "tables/frmBearning.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "calc/BearingFrequencies.h"
#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/DataControl.h"
#include "forms/DialogButtons.h"
#include "forms/MsgBox.h"
#include "state/State.h"
#include "tables/ServiceWindow.h"

namespace {

const QString kSearchTitle = QStringLiteral("Поиск");

// A ball bearing seen along its axis: outer ring, balls, inner ring.
QPixmap bearingPicture() {
    constexpr int size = 96;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    const QColor steel(150, 160, 175), dark(60, 65, 80);
    // The discs are painted from the largest to the smallest, each covering the middle of the one
    // before. What stays visible is the outer ring between radii 46 and 38, the gap down to 24 and
    // the inner ring from 24 to 15.
    p.setPen(QPen(dark, 1.2));
    p.setBrush(steel);
    p.drawEllipse(c, 46, 46);
    p.setBrush(QColor(235, 238, 242));
    p.drawEllipse(c, 38, 38);
    p.setBrush(steel);
    p.drawEllipse(c, 24, 24);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 15, 15);
    const int balls = 9;
    p.setBrush(QColor(200, 205, 215));
    for (int i = 0; i < balls; ++i) {
        // The ball centres lie on radius 31, midway between 24 and 38, and a ball radius of 6.5
        // fits the half gap of 7. Nine balls stand 40 degrees apart: for i = 1 the centre is about
        // (71.7, 67.9).
        const double a = 2 * std::numbers::pi * i / balls;
        p.drawEllipse(c + QPointF(31 * std::cos(a), 31 * std::sin(a)), 6.5, 6.5);
    }
    return pm;
}

QIcon findImage() {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 50, 90), 2));
    p.drawEllipse(QPointF(8, 8), 5, 5);
    p.drawLine(QPointF(12, 12), QPointF(18, 18));
    return QIcon(pm);
}

// Field text as the catalogue boxes show it: a plain number, Russian locale.
QString fieldText(const dao::Recordset& rs, const char* field) {
    // A Null field is shown as 0, the same text the boxes hold before a bearing is chosen.
    const QVariant v = rs.Value(field);
    return dao::IsNull(v) ? QStringLiteral("0") : vb::DoubleText(v.toDouble());
}

}  // namespace

frmBearning::frmBearning() : Form(nullptr) {
    setObjectName(QStringLiteral("frmBearning"));
    setWindowTitle(QStringLiteral("БД подшипников"));

    datData = new forms::DataControl(this);
    datData->setObjectName(QStringLiteral("datData"));

    auto box = [this](const char* name, bool editable) {
        QLineEdit* b =
            editable ? tables::NumberBox(this, QString::fromLatin1(name)) : new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("0"));
        b->setFixedWidth(90);
        b->setAlignment(Qt::AlignRight);
        if (!editable) {
            // Shown greyed like a computed cell, and passed over by Tab.
            b->setReadOnly(true);
            b->setFocusPolicy(Qt::ClickFocus);
            QPalette p = b->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Window));
            b->setPalette(p);
        }
        return b;
    };
    // The geometry is shown for reference only: nothing follows from editing it.
    txtDnk = box("txtDnk", false);
    txtDvk = box("txtDvk", false);
    txtNtk = box("txtNtk", false);
    txtDtk = box("txtDtk", false);
    txtUob = box("txtUob", false);
    txtFnk = box("txtFnk", true);
    txtFvk = box("txtFvk", true);
    txtFtk = box("txtFtk", true);
    txtFsp = box("txtFsp", true);
    txtFFnk = box("txtFFnk", false);
    txtFFvk = box("txtFFvk", false);
    txtFFtk = box("txtFFtk", false);
    txtFFsp = box("txtFFsp", false);

    // Adding a box to the grid also makes the group its parent, so the boxes created on the dialog
    // move into their frames here.
    auto group = [this](const QString& caption, const QString& name,
                        std::initializer_list<std::pair<const char16_t*, QLineEdit*>> rows) {
        auto* g = new QGroupBox(caption, this);
        g->setObjectName(name);
        auto* grid = new QGridLayout(g);
        int r = 0;
        for (const auto& [label, edit] : rows) {
            grid->addWidget(new QLabel(QString::fromUtf16(label), g), r, 0);
            grid->addWidget(edit, r, 1);
            ++r;
        }
        return g;
    };
    QGroupBox* geometry = group(QStringLiteral("Геометрические размеры"), QStringLiteral("Frame1"),
                                {{u"Диаметр наружного кольца, мм", txtDnk},
                                 {u"Диаметр внутреннего кольца, мм", txtDvk},
                                 {u"Число тел качения", txtNtk},
                                 {u"Диаметр тел качения, мм", txtDtk},
                                 {u"Угол обкатывания, град", txtUob}});
    QGroupBox* relative = group(QStringLiteral("Относительные частоты"), QStringLiteral("Frame2"),
                                {{u"Наружного кольца, Гц", txtFnk},
                                 {u"Внутреннего кольца, Гц", txtFvk},
                                 {u"Тел качения, Гц", txtFtk},
                                 {u"Сепаратора, Гц", txtFsp}});
    QGroupBox* defect = group(QStringLiteral("Дефектные частоты"), QStringLiteral("Frame3"),
                              {{u"Наружного кольца, Гц", txtFFnk},
                               {u"Внутреннего кольца, Гц", txtFFvk},
                               {u"Тел качения, Гц", txtFFtk},
                               {u"Сепаратора, Гц", txtFFsp}});

    auto* speed = new QGroupBox(this);
    speed->setObjectName(QStringLiteral("Frame4"));
    auto* speedGrid = new QGridLayout(speed);
    const char16_t* speedCaptions[] = {u"Частота вращения, об/мин", u"Оборотная частота, Гц"};
    for (int i = 0; i < 2; ++i) {
        optF[i] = new QRadioButton(QString::fromUtf16(speedCaptions[i]), speed);
        optF[i]->setObjectName(QStringLiteral("optF%1").arg(i));
        txtF[i] = tables::NumberBox(speed, QStringLiteral("txtF%1").arg(i));
        txtF[i]->setFixedWidth(90);
        txtF[i]->setAlignment(Qt::AlignRight);
        speedGrid->addWidget(optF[i], i, 0);
        speedGrid->addWidget(txtF[i], i, 1);
    }
    // The starting pair has to agree by itself, because txtF_Change is not connected yet: 3000 /
    // 60 = 50. The defect boxes keep their 0 for now, which fits the relative frequencies of 0.
    txtF[0]->setText(QStringLiteral("3000"));
    txtF[1]->setText(QStringLiteral("50"));
    optF[0]->setChecked(true);
    // Called by hand, since the toggled signal of the line above has no receiver yet; it leaves
    // only the first speed box enabled.
    optF_Click(0);

    DBCombo1 = new QComboBox(this);
    DBCombo1->setObjectName(QStringLiteral("DBCombo1"));
    DBCombo1->setMinimumWidth(160);
    // The catalogue holds hundreds of marks: the list drops down a screenful at most of
    // twenty lines with a scroll bar, as the style's own popup would not.
    DBCombo1->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    DBCombo1->setMaxVisibleItems(20);
    cmdFind = new QPushButton(findImage(), QString(), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdFind->setToolTip(kSearchTitle);
    // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter could open
    // the search when the focus is on this button.
    cmdFind->setAutoDefault(false);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(bearingPicture());

    auto* buttons = forms::OkCancelRow(this, cmdOK, cmdCancel);
    cmdCancel->setAutoDefault(false);

    auto* pick = new QHBoxLayout;
    pick->addWidget(new QLabel(QStringLiteral("Марка"), this));
    pick->addWidget(DBCombo1, 1);
    pick->addWidget(cmdFind);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addLayout(pick, 1);
    auto* body = new QGridLayout;
    body->addWidget(geometry, 0, 0);
    body->addWidget(relative, 0, 1);
    body->addWidget(speed, 1, 0);
    body->addWidget(defect, 1, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(body);
    all->addLayout(buttons);

    // Connected before the first Refresh further down, so that the opening load fills the list as
    // later ones do.
    connect(datData, &forms::DataControl::Refreshed, this, &frmBearning::FillList);
    // This signal also comes when the program moves the index, and cmdFind_Click relies on that to
    // get the found bearing shown.
    connect(DBCombo1, &QComboBox::currentIndexChanged, this, &frmBearning::DBCombo1_Change);
    // textChanged fires for setText as well as for typing, so the values written by
    // DBCombo1_Change recompute the defect frequencies without a further call.
    connect(txtFnk, &QLineEdit::textChanged, this, &frmBearning::AccountDefectFnk);
    connect(txtFvk, &QLineEdit::textChanged, this, &frmBearning::AccountDefectFvk);
    connect(txtFtk, &QLineEdit::textChanged, this, &frmBearning::AccountDefectFtk);
    connect(txtFsp, &QLineEdit::textChanged, this, &frmBearning::AccountDefectFsp);
    for (int i = 0; i < 2; ++i) {
        connect(txtF[i], &QLineEdit::textChanged, this, [this, i] { txtF_Change(i); });
        // Switching the choice toggles both buttons; only the one turned on acts.
        connect(optF[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optF_Click(i);
        });
    }
    connect(cmdFind, &QPushButton::clicked, this, &frmBearning::cmdFind_Click);
    connect(cmdOK, &QPushButton::clicked, datData, &forms::DataControl::Refresh);
    connect(cmdCancel, &QPushButton::clicked, this, &frmBearning::reject);
    tables::MakeFixedToolWindow(this);
    DBCombo1->setFocus();

    // Load.
    datData->setDatabase(gDB);
    datData->setRecordSource(QStringLiteral("SELECT * FROM Bearning ORDER BY Name"));
    datData->Refresh();
    // The number in the caption is taken once, from rsBearning and not from the list, and is 0
    // when that recordset is not open.
    const int count = rsBearning ? rsBearning->RecordCount() : 0;
    setWindowTitle(QStringLiteral("БД подшипников (%1)").arg(count));
}

void frmBearning::FillList() {
    // The choice survives reading the list again.
    const QVariant chosen = DBCombo1->currentData();
    // Clearing and refilling would move the index several times. With the signals blocked
    // DBCombo1_Change does not run, so the values in the boxes, including frequencies typed by
    // hand, survive a new reading.
    const QSignalBlocker quiet(DBCombo1);
    DBCombo1->clear();
    if (dao::Recordset* rs = datData->Recordset())
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            DBCombo1->addItem(rs->Value("Name").toString(), rs->Value("Code"));
    // The choice is found again by its Code, as its position may have shifted. If the Code is gone
    // findData gives -1 and nothing is selected. On the first load there is no earlier choice, and
    // -1 undoes the selection of the first item that addItem makes in an empty list.
    DBCombo1->setCurrentIndex(chosen.isValid() ? DBCombo1->findData(chosen) : -1);
}

void frmBearning::DBCombo1_Change() {
    // With nothing selected the boxes keep what they show.
    if (DBCombo1->currentIndex() < 0 || !rsBearning) return;
    dao::Recordset& rs = *rsBearning;
    rs.FindFirst(QStringLiteral("Code=?"), {DBCombo1->currentData()});
    const std::pair<QLineEdit*, const char*> shown[] = {
        {txtDnk, "Dnk"}, {txtDvk, "Dvk"}, {txtNtk, "Ntk"}, {txtDtk, "Dtk"}, {txtUob, "Uob"},
        {txtFnk, "Fnk"}, {txtFvk, "Fvk"}, {txtFtk, "Ftk"}, {txtFsp, "Fsp"}};
    // A Code not found in rsBearning sets all nine boxes to 0. The last four pairs are the
    // relative frequencies, whose new texts set off the calculation.
    for (const auto& [edit, field] : shown)
        edit->setText(rs.NoMatch() ? QStringLiteral("0") : fieldText(rs, field));
}

void frmBearning::cmdFind_Click() {
    const QString answer =
        forms::InputBox(QStringLiteral("Введите марку искомого подшипника"), kSearchTitle)
            .trimmed();
    if (answer.isEmpty() || !rsBearning) return;
    // Bound, and compared as the engine compares text: without regard to case.
    rsBearning->FindFirst(QStringLiteral("Name=?"), {answer});
    if (rsBearning->NoMatch()) {
        forms::MsgBox(
            QStringLiteral("Подшипник с маркой ") + answer + QStringLiteral(" в БД не найден."),
            forms::vbExclamation | forms::vbOKOnly, kSearchTitle);
        return;
    }
    // rsBearning now stands on the found row, and its Code leads to the list item. A bearing the
    // list does not hold gives -1 and leaves the choice alone.
    const int i = DBCombo1->findData(rsBearning->Value("Code"));
    if (i >= 0) DBCombo1->setCurrentIndex(i);
}

void frmBearning::txtF_Change(int index) {
    // The box written from the other one is not converted back: the echo would
    // rewrite the box being typed into (7 rpm would come back as 7,00000000000002).
    if (convertingSpeed_) return;
    const QString text = txtF[index]->text();
    const std::optional<QString> other =
        index == 0 ? calc::HertzFromRevolutions(text) : calc::RevolutionsFromHertz(text);
    if (other) {
        // setText emits textChanged before it returns, so the nested call for the other box meets
        // the flag and ends at once. Typing 1500 in box 0 puts 25 into box 1, and box 0 is not
        // touched.
        convertingSpeed_ = true;
        txtF[1 - index]->setText(*other);
        convertingSpeed_ = false;
    }
    // Comes after the conversion because the results are computed from the hertz box; any earlier
    // they would use the previous speed. It runs even if the text gave no value for the other box.
    AccountDefectFreq();
}

void frmBearning::optF_Click(int index) {
    // Only the chosen unit can be typed in; the disabled box still follows it through txtF_Change.
    txtF[0]->setEnabled(false);
    txtF[1]->setEnabled(false);
    txtF[index]->setEnabled(true);
}

void frmBearning::AccountDefectFreq() {
    AccountDefectFnk();
    AccountDefectFvk();
    AccountDefectFtk();
    AccountDefectFsp();
}

void frmBearning::AccountDefect(QLineEdit* relative, QLineEdit* result) {
    // The speed is read from the hertz box, whichever unit is typed. A relative frequency of 3 at
    // 50 Hz gives 150. When calc returns no value the result box keeps its text.
    if (const std::optional<QString> f =
            calc::DefectFrequencyText(relative->text(), txtF[1]->text()))
        result->setText(*f);
}

void frmBearning::AccountDefectFnk() { AccountDefect(txtFnk, txtFFnk); }
void frmBearning::AccountDefectFvk() { AccountDefect(txtFvk, txtFFvk); }
void frmBearning::AccountDefectFtk() { AccountDefect(txtFtk, txtFFtk); }
void frmBearning::AccountDefectFsp() { AccountDefect(txtFsp, txtFFsp); }
