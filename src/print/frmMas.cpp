/*
 * Switches the vector scale between automatic and manual and shows each choice at once on the
 * preview behind the dialog. An option button or the scroll bar writes gMasMode and gMasValue, and
 * redraw() then has the owner draw its pages anew from them. The bar counts whole thousandths of
 * gMasValue, so 250 on the bar is 0.25. The constructor connects the signals after the widgets
 * have their starting values, and Form_Load then applies the stored mode through the same
 * handlers.
 */
#include "print/frmMas.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

#include "dao/Vb.h"
#include "forms/MsgBox.h"
#include "print/frmViewPrint.h"
#include "state/State.h"

namespace {

constexpr int kTwipsPerPixel = 15;

}  // namespace

frmMas::frmMas(frmViewPrint* owner) : Form(nullptr, owner), owner_(owner) {
    setObjectName(QStringLiteral("frmMas"));
    setWindowTitle(QStringLiteral("Масштаб"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Laid out by the fonts of this system: a fixed layout in twips cuts the bold
    // option's text off wherever the font is wider than the old one.
    optMas[0] = new QRadioButton(QStringLiteral("Автоматический"), this);
    optMas[1] = new QRadioButton(QStringLiteral("Ручной"), this);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    lblEdI = new QLabel(QStringLiteral("1 ед. -"), Frame1);
    lblEdI->setObjectName(QStringLiteral("lblEdI"));
    lblEd = new QLabel(Frame1);
    lblEd->setObjectName(QStringLiteral("lblEd"));
    lblEd->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblEd->setMinimumWidth(lblEd->fontMetrics().horizontalAdvance(QStringLiteral("00,0000")));
    vscEd = new QScrollBar(Qt::Vertical, Frame1);
    vscEd->setObjectName(QStringLiteral("vscEd"));
    vscEd->setToolTip(QStringLiteral("Масштаб векторов, мм на единицу амплитуды"));
    vscEd->setFixedSize(17, 34);
    // Millimetres of paper to an amplitude unit, 0,001 to 100: the scales that fit a page.
    vscEd->setRange(1, 100000);
    vscEd->setSingleStep(1);
    vscEd->setPageStep(100);
    vscEd->setValue(1);
    lblEdM = new QLabel(QStringLiteral("мм"), Frame1);
    lblEdM->setObjectName(QStringLiteral("lblEdM"));

    auto* value = new QHBoxLayout(Frame1);
    value->setContentsMargins(8, 4, 8, 4);
    value->addWidget(lblEdI);
    value->addWidget(lblEd);
    value->addWidget(vscEd);
    value->addWidget(lblEdM);
    value->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 8, 8);
    layout->addWidget(optMas[0]);
    layout->addWidget(optMas[1]);
    layout->addSpacing(4);
    layout->addWidget(Frame1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Room for the option in bold, which marks the mode in force.
    QFont bold = optMas[0]->font();
    bold.setBold(true);
    // The size hint grows by the difference between the bold and the normal text: a hint of 90
    // pixels with a text growing from 70 to 76 becomes 96. Without it the fixed-size dialog could
    // cut the bold text.
    optMas[0]->setMinimumWidth(optMas[0]->sizeHint().width() +
                               QFontMetrics(bold).horizontalAdvance(optMas[0]->text()) -
                               optMas[0]->fontMetrics().horizontalAdvance(optMas[0]->text()));
    setTabOrder(optMas[0], optMas[1]);
    setTabOrder(optMas[1], vscEd);
    // Checked before the signals are connected, so this starting state neither overwrites gMasMode
    // nor redraws the preview.
    optMas[0]->setChecked(true);
    setBold(0);
    enableValue(false);
    for (int i = 0; i <= 1; ++i) {
        optMas[i]->setObjectName(QStringLiteral("optMas%1").arg(i));
        connect(optMas[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optMas_Click(i);
        });
    }
    // Connected after the bar has its starting value of 1, which would otherwise put 0.001 into
    // gMasValue.
    connect(vscEd, &QScrollBar::valueChanged, this, [this] { vscEd_Change(); });

    Form_Load();
}

void frmMas::ShowModal(frmViewPrint* owner) {
    auto* w = new frmMas(owner);
    w->exec();  // deletes the window as it closes
}

void frmMas::Form_Load() {
    const int mode = gMasMode != 0 ? 1 : 0;
    // Selecting an option applies its mode; the one already selected is applied as well.
    if (optMas[mode]->isChecked()) optMas_Click(mode);
    else optMas[mode]->setChecked(true);
    // In automatic mode the redraw above has put the preview's scale into gMasValue, so the label
    // is filled after it.
    showValue();
}

void frmMas::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Docks on the first showing; docked_ then keeps a later show event from undoing a move by the
    // user.
    if (!docked_) Form_Resize();
}

void frmMas::Form_Resize() {
    docked_ = true;
    if (!owner_) return;
    const QRect inner = owner_->geometry();
    // The right edges meet, and the top lies 800 / 15 = 53 pixels below the owner's.
    move(inner.left() + inner.width() - frameGeometry().width(), inner.top() + 800 / kTwipsPerPixel);
}

void frmMas::optMas_Click(int Index) {
    gMasMode = Index;
    if (Index == 1) {
        // Manual mode takes over the scale in force if the bar can hold it: 0.25 becomes 250,
        // while 0.0002 rounds to 0 and is raised to 1.
        if (gMasValue * 1000 < vscEd->maximum()) {
            // A scale below the scroll bar's least value takes that value: the bar shows
            // what the drawing then uses.
            const int value = std::max(vscEd->minimum(), static_cast<int>(vb::RoundHalfEven(gMasValue * 1000)));
            // Signals are held back so that vscEd_Change runs exactly once, by the call below,
            // even when the bar already stood at this value.
            vscEd->blockSignals(true);
            vscEd->setValue(value);
            vscEd->blockSignals(false);
            enableValue(true);
            setBold(1);
            vscEd_Change();
            return;
        }
        forms::MsgBox(QStringLiteral("Значение масштаба слишком велико, регулировка масштаба в ручную невозможно."),
                      forms::vbExclamation, QStringLiteral("Масштаб"));
        // Checking the automatic option runs this handler again with index 0, which resets
        // gMasMode and redraws, so nothing is left to do here.
        optMas[0]->setChecked(true);
        return;
    }
    enableValue(false);
    setBold(0);
    redraw();
}

void frmMas::vscEd_Change() {
    gMasValue = vscEd->value() / 1000.0;
    showValue();
    redraw();
}

void frmMas::enableValue(bool on) {
    lblEdI->setEnabled(on);
    lblEd->setEnabled(on);
    lblEdM->setEnabled(on);
    vscEd->setEnabled(on);
}

void frmMas::showValue() { lblEd->setText(vb::DoubleText(gMasValue)); }

void frmMas::setBold(int Index) {
    for (int i = 0; i <= 1; ++i) {
        QFont f = optMas[i]->font();
        f.setBold(i == Index);
        optMas[i]->setFont(f);
    }
}

void frmMas::redraw() {
    if (owner_) owner_->RedrawDiagramPage();
}
