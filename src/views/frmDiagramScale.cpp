/*
 * Edits the name, value, line and visibility of five limits, each row of widgets sharing one index
 * from 0 to 4 with the gScale arrays. A widget's signal carries that index to a handler, which
 * updates the global arrays, then has SaveData write all five rows to the record. Changes of
 * value, visibility or line also redraw the diagram windows. While loading_ is set the text
 * handlers return at once, so code can fill the boxes without saving.
 */
#include "views/frmDiagramScale.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/MsgBox.h"
#include "shell/CommandRegistry.h"
#include "shell/WindowUtils.h"
#include "shell/Windows.h"
#include "state/State.h"
#include "views/LineSample.h"
#include "views/ViewCommands.h"
#include "views/frmStyleVector.h"

frmDiagramScale::frmDiagramScale() : Form(nullptr) {
    setObjectName(QStringLiteral("frmDiagramScale"));
    setWindowTitle(QStringLiteral("Границы"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* grid = new QGridLayout(this);
    const char* headings[] = {"Название", "Значение", "Тип линии", "Вид"};
    // Headings start at column 1, since column 0 holds the row numbers.
    for (int col = 0; col < 4; ++col) grid->addWidget(new QLabel(QString::fromUtf8(headings[col]), this), 0, col + 1);
    for (int c = 0; c <= 4; ++c) {
        txtName[c] = new QLineEdit(this);
        txtName[c]->setObjectName(QStringLiteral("txtName%1").arg(c));
        txtValue[c] = new QLineEdit(this);
        txtValue[c]->setObjectName(QStringLiteral("txtValue%1").arg(c));
        txtValue[c]->setMaximumWidth(90);
        shell::InstallFilterKey(txtValue[c]);
        linView[c] = new views::LineSample(this);
        linView[c]->setObjectName(QStringLiteral("linView%1").arg(c));
        chkView[c] = new QCheckBox(this);
        chkView[c]->setObjectName(QStringLiteral("chkView%1").arg(c));
        grid->addWidget(new QLabel(QStringLiteral("%1.").arg(c + 1), this), c + 1, 0);
        grid->addWidget(txtName[c], c + 1, 1);
        grid->addWidget(txtValue[c], c + 1, 2);
        grid->addWidget(linView[c], c + 1, 3);
        grid->addWidget(chkView[c], c + 1, 4);
        for (QLineEdit* e : {txtName[c], txtValue[c]}) e->installEventFilter(this);
        // textChanged also fires when code calls setText, which is why the handlers need loading_.
        // The check box's clicked signal comes only from the user, not from setChecked. Each
        // lambda holds its own copy of c.
        connect(txtName[c], &QLineEdit::textChanged, this, [this, c] { txtName_Change(c); });
        connect(txtValue[c], &QLineEdit::textChanged, this, [this, c] { txtValue_Change(c); });
        connect(chkView[c], &QCheckBox::clicked, this, [this, c] { chkView_Click(c); });
        connect(linView[c], &views::LineSample::clicked, this, [this, c] { lblViewLine_Click(c); });
    }
    cmdCancel = new QPushButton(QStringLiteral("&Закрыть"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    grid->addWidget(cmdCancel, 6, 3, 1, 2);
    // Rejecting undoes nothing, as each accepted edit has already been stored.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Load.
    loading_ = true;
    // Without the flag, filling the first value box would parse its text back into gScaleValue and
    // save the record before the other rows were loaded.
    for (int c = 0; c <= 4; ++c) {
        txtValue[c]->setText(vb::SingleText(gScaleValue[c]));
        txtName[c]->setText(gScaleName[c]);
        chkView[c]->setChecked(gScaleView[c]);
        linView[c]->setLine(gScaleColor[c], gScaleStyle[c], gScaleWidth[c]);
    }
    loading_ = false;
    views::RedrawDiagramWindows();
}

void frmDiagramScale::ShowModal() {
    frmDiagramScale* d = forms::instance<frmDiagramScale>();
    // setParent replaces the window flags, so Qt::Dialog is passed along with the present ones;
    // without it the form could end up embedded in the main window as a plain child. The result of
    // exec is ignored because there is nothing to confirm.
    if (QWidget* m = shell::MainWidget()) d->setParent(m, d->windowFlags() | Qt::Dialog);
    d->exec();
}

bool frmDiagramScale::eventFilter(QObject* watched, QEvent* e) {
    // A box that takes the focus has its whole text selected, ready to be typed over.
    if (e->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    // The selection waits for the event loop, because a mouse press that brings the focus goes on
    // to place the cursor and would clear a selection made at once. The event itself is passed on
    // as usual.
    return QDialog::eventFilter(watched, e);
}

void frmDiagramScale::SaveData() {
    // With no record the edits live only in the global arrays.
    if (loading_ || !rsConfig || rsConfig->RecordCount() == 0) return;
    rsConfig->MoveFirst();
    // Field names count from 1 and the arrays from 0: ScaleValue3 holds gScaleValue[2]. Each row
    // has its own Edit and Update, so an exception in row 3 leaves rows 1 and 2 written and may
    // leave the edit open for the caller to cancel.
    for (int n = 1; n <= 5; ++n) {
        const QString k = QString::number(n);
        rsConfig->Edit();
        rsConfig->SetValue("ScaleColor" + k, gScaleColor[n - 1]);
        rsConfig->SetValue("ScaleValue" + k, gScaleValue[n - 1]);
        rsConfig->SetValue("ScaleName" + k, gScaleName[n - 1]);
        rsConfig->SetValue("ScaleView" + k, gScaleView[n - 1]);
        rsConfig->SetValue("ScaleStyle" + k, gScaleStyle[n - 1]);
        rsConfig->SetValue("ScaleWidth" + k, gScaleWidth[n - 1]);
        rsConfig->Update();
    }
}

void frmDiagramScale::txtName_Change(int c) {
    if (loading_) return;
    // Kept before the overwrite, because SaveData reads the name from the global array and may
    // refuse it.
    const QString previous = gScaleName[c];
    gScaleName[c] = txtName[c]->text();
    try {
        SaveData();
    } catch (const dao::TextTooLong& e) {
        // The name keeps its last stored form; the box shows what is stored.
        if (rsConfig->editMode() != dao::Recordset::EditMode::None) rsConfig->CancelUpdate();
        // The array and the box are both put back before the message appears, so the two agree
        // while it is open. loading_ keeps the setText from starting another save.
        gScaleName[c] = previous;
        loading_ = true;
        txtName[c]->setText(previous);
        loading_ = false;
        forms::MsgBox(dao::TooLongMessage(QStringLiteral("Название границы %1").arg(c + 1),
                                          e.length(), e.size()),
                      forms::vbExclamation, windowTitle());
        return;
    }
}

void frmDiagramScale::txtValue_Change(int c) {
    if (loading_) return;
    const QString text = txtValue[c]->text();
    if (text.isEmpty()) {
        // An emptied box counts as zero, and that zero is saved and drawn at once.
        gScaleValue[c] = 0;
    } else {
        // What the key filter lets through need not be a number (",", "1,2,3", pasted
        // text): the last value stays.
        const std::optional<double> v = vb::ParseNumber(text);
        // The check is made on the float, since that is what is stored: 1e39 is a finite double
        // but becomes infinite as a float, so the last value stays. The box keeps the typed text
        // meanwhile.
        if (!v || !std::isfinite(static_cast<float>(*v))) return;
        gScaleValue[c] = static_cast<float>(*v);
    }
    SaveData();
    views::RedrawDiagramWindows();
}

void frmDiagramScale::chkView_Click(int c) {
    if (loading_) return;
    gScaleView[c] = chkView[c]->isChecked();
    SaveData();
    views::RedrawDiagramWindows();
}

// The gLine globals are the channel to the line dialog: they are filled before it opens and read
// back once its modal run ends. They are copied back however it was closed, so a style or width
// that the dialog brought into its range on loading is stored even if the user changed nothing.
void frmDiagramScale::lblViewLine_Click(int c) {
    gLineColor = gScaleColor[c];
    gLineStyle = gScaleStyle[c];
    gLineWidth = gScaleWidth[c];
    frmStyleVector::ShowModal(this);
    gScaleColor[c] = gLineColor;
    gScaleStyle[c] = gLineStyle;
    gScaleWidth[c] = gLineWidth;
    linView[c]->setLine(gScaleColor[c], gScaleStyle[c], gScaleWidth[c]);
    SaveData();
    views::RedrawDiagramWindows();
}
