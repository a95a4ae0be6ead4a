#include "print/frmMas.h"

#include <QFrame>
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

QRect twips(int left, int top, int width, int height) {
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
}

}  // namespace

frmMas::frmMas(frmViewPrint* owner) : Form(nullptr, owner), owner_(owner) {
    setObjectName(QStringLiteral("frmMas"));
    setWindowTitle(QStringLiteral("Масштаб"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips(0, 0, 2310, 1590).size());

    optMas[0] = new QRadioButton(QStringLiteral("Автоматический"), this);
    optMas[0]->setGeometry(twips(240, 120, 1935, 255));
    optMas[1] = new QRadioButton(QStringLiteral("Ручной"), this);
    optMas[1]->setGeometry(twips(240, 480, 1935, 255));
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setGeometry(twips(120, 840, 2055, 615));
    lblEdI = new QLabel(QStringLiteral("1 ед. -") + QString(24, u' ') + QStringLiteral("мм"), Frame1);
    lblEdI->setObjectName(QStringLiteral("lblEdI"));
    lblEdI->setGeometry(twips(120, 240, 1815, 255));
    lblEd = new QLabel(Frame1);
    lblEd->setObjectName(QStringLiteral("lblEd"));
    lblEd->setGeometry(twips(720, 240, 615, 255));
    vscEd = new QScrollBar(Qt::Vertical, Frame1);
    vscEd->setObjectName(QStringLiteral("vscEd"));
    vscEd->setGeometry(twips(1320, 240, 255, 255));
    vscEd->setRange(1, 1000);
    vscEd->setSingleStep(1);
    vscEd->setPageStep(1);
    vscEd->setValue(1);
    setTabOrder(optMas[0], optMas[1]);
    setTabOrder(optMas[1], vscEd);
    optMas[0]->setChecked(true);
    setBold(0);
    enableValue(false);
    for (int i = 0; i <= 1; ++i) {
        optMas[i]->setObjectName(QStringLiteral("optMas%1").arg(i));
        connect(optMas[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optMas_Click(i);
        });
    }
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
    showValue();
}

void frmMas::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!docked_) Form_Resize();
}

void frmMas::Form_Resize() {
    docked_ = true;
    if (!owner_) return;
    const QRect inner = owner_->geometry();
    move(inner.left() + inner.width() - frameGeometry().width(), inner.top() + 800 / kTwipsPerPixel);
}

void frmMas::optMas_Click(int Index) {
    gMasMode = Index;
    if (Index == 1) {
        if (gMasValue * 1000 < vscEd->maximum()) {
            // A scale below the scroll bar's least value takes that value: the bar shows
            // what the drawing then uses.
            const int value = std::max(vscEd->minimum(), static_cast<int>(vb::RoundHalfEven(gMasValue * 1000)));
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
