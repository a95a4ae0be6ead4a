/*
 * Lets the user pick a line's colour, style and width by changing gLineColor, gLineStyle and
 * gLineWidth directly. The constructor brings style and width into the range 1 to 5 and shows
 * them, and each later choice goes straight into its global. A caller therefore fills the three
 * before ShowModal and reads them after it returns. Width governs style: the style choices are
 * enabled only at width 1.
 */
#include "views/frmStyleVector.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "forms/Dialogs.h"
#include "state/State.h"
#include "views/LineSample.h"

namespace {

// Arrows only: the label beside them shows the width, once.
class UpDown : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // An empty text leaves just the arrows; the number itself is still held and reported by
    // valueChanged.
    QString textFromValue(int) const override { return {}; }
};

}  // namespace

frmStyleVector::frmStyleVector() : Form(nullptr) {
    setObjectName(QStringLiteral("frmStyleVector"));
    setWindowTitle(QStringLiteral("Тип линии"));

    auto* styles = new QGroupBox(QStringLiteral("Вид"), this);
    auto* grid = new QGridLayout(styles);
    for (int n = 1; n <= 5; ++n) {
        optStyle[n] = new QRadioButton(styles);
        optStyle[n]->setObjectName(QStringLiteral("optStyle%1").arg(n));
        LineVector[n] = new views::LineSample(styles);
        LineVector[n]->setObjectName(QStringLiteral("LineVector%1").arg(n));
        LineVector[n]->setMinimumWidth(120);
        grid->addWidget(optStyle[n], n, 0);
        grid->addWidget(LineVector[n], n, 1);
        // toggled fires for the button going off as well as the one coming on, so only the latter
        // may write. The index n is itself the style number.
        connect(optStyle[n], &QRadioButton::toggled, this, [n](bool on) {
            if (on) gLineStyle = n;
        });
        // A click on a sample acts as a click on its button, but must not change the style while
        // the width has the buttons disabled.
        connect(LineVector[n], &views::LineSample::clicked, this, [this, n] {
            if (optStyle[n]->isEnabled()) optStyle[n]->setChecked(true);
        });
    }
    auto* widthBox = new QGroupBox(QStringLiteral("Толщина"), this);
    auto* widthRow = new QHBoxLayout(widthBox);
    lblWidth = new QLabel(widthBox);
    lblWidth->setObjectName(QStringLiteral("lblWidth"));
    udWidth = new UpDown(widthBox);
    udWidth->setObjectName(QStringLiteral("udWidth"));
    udWidth->setRange(1, 5);
    udWidth->setSingleStep(1);
    // Just wide enough for the arrows: a scroll bar extent of 16 gives 26 pixels.
    udWidth->setFixedWidth(udWidth->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 10);
    widthRow->addWidget(lblWidth);
    widthRow->addWidget(udWidth);
    cmdColor = new QPushButton(QStringLiteral("Цвет"), this);
    cmdColor->setObjectName(QStringLiteral("cmdColor"));
    cmdOK = new QPushButton(QStringLiteral("ОК"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    auto* right = new QVBoxLayout;
    right->addWidget(widthBox);
    right->addWidget(cmdColor);
    right->addStretch(1);
    right->addWidget(cmdOK);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(styles);
    layout->addLayout(right);

    connect(udWidth, &QSpinBox::valueChanged, this, &frmStyleVector::udWidth_Change);
    connect(cmdColor, &QPushButton::clicked, this, &frmStyleVector::cmdColor_Click);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    // Load.
    if (gLineStyle < 1 || gLineStyle > 5) gLineStyle = 1;
    optStyle[gLineStyle]->setChecked(true);
    SetColorLine();
    // A width of 0 becomes 1 and one of 8 becomes 5.
    const int width = std::clamp(gLineWidth, 1, 5);
    udWidth->setValue(width);
    // Called directly because setValue sends no signal when the value is unchanged. The spin box
    // starts at 1, so for width 1 the label would otherwise stay empty and the samples would not
    // get their width. For other widths this merely repeats the same work.
    udWidth_Change(width);
}

void frmStyleVector::ShowModal(QWidget* owner) {
    frmStyleVector* d = forms::instance<frmStyleVector>();
    if (owner) d->setParent(owner, d->windowFlags() | Qt::Dialog);
    d->exec();
}

void frmStyleVector::SetColorLine() {
    // Only the colour changes here; each sample is handed back its own width.
    for (int n = 1; n <= 5; ++n) LineVector[n]->setLine(gLineColor, n, LineVector[n]->lineWidth());
}

void frmStyleVector::udWidth_Change(int value) {
    gLineWidth = value;
    lblWidth->setText(QString::number(value));
    for (int n = 1; n <= 5; ++n) {
        LineVector[n]->setLine(gLineColor, n, value);
        // At width 3, say, all five styles are disabled, yet gLineStyle keeps its value and the
        // button stays checked, so going back to 1 brings the choice back.
        optStyle[n]->setEnabled(value <= 1);
        LineVector[n]->setEnabled(value <= 1);
    }
}

void frmStyleVector::cmdColor_Click() {
    // An empty result leaves the colour and the samples as they were.
    if (const auto c = forms::ShowColor(gLineColor)) {
        gLineColor = *c;
        SetColorLine();
    }
}
