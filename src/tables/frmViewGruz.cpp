#include "tables/frmViewGruz.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "dao/Recordset.h"
#include "forms/GroupFrame.h"
#include "forms/MsgBox.h"
#include "shell/CommandRegistry.h"
#include "shell/WindowUtils.h"
#include "shell/Windows.h"

namespace {

QSlider* slider(QWidget* parent, const QString& name, int maximum, int step, int page,
                const QString& tip) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(0, maximum);
    s->setSingleStep(step);
    s->setPageStep(page);
    s->setTickPosition(QSlider::NoTicks);
    s->setToolTip(tip);
    s->setMinimumWidth(220);
    return s;
}

QLabel* valueLabel(QWidget* parent, const QString& name, const QString& tip = {}) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setToolTip(tip);
    l->setMinimumWidth(70);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QString massText(int mass) { return QString::number(mass) + QStringLiteral(" гр"); }
QString angleText(int angle) { return QString::number(angle) + QStringLiteral("°"); }

// A value beside a slider changes at every step of a drag: made as wide as its widest
// text, a new text does not lay the window out again.
void holdSize(QLabel* l, const QString& widest) {
    const QFontMetrics fm(l->font());
    const QMargins m = l->contentsMargins();
    l->setFixedSize(std::max(l->minimumWidth(), fm.horizontalAdvance(widest) + m.left() + m.right() + 2 * l->margin()),
                    l->sizeHint().height());
}

}  // namespace

frmViewGruz::frmViewGruz() : Form(&gViewGruzLoaded) {
    setObjectName(QStringLiteral("frmViewGruz"));
    setWindowTitle(QStringLiteral("Балансировка"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* massFrame = new forms::GroupFrame(QStringLiteral("Масса"), this);
    sldMassa =
        slider(massFrame, QStringLiteral("sldMassa"), 5000, 10, 100, QStringLiteral("Масса груза"));
    lblMassa = valueLabel(massFrame, QStringLiteral("lblMassa"));
    auto* massRow = new QHBoxLayout(massFrame);
    massRow->addWidget(sldMassa, 1);
    massRow->addWidget(lblMassa);
    holdSize(lblMassa, massText(99999));

    auto* angleFrame = new forms::GroupFrame(QStringLiteral("Угол"), this);
    sldF = slider(angleFrame, QStringLiteral("sldF"), 359, 1, 10, QStringLiteral("Угол груза"));
    lblF = valueLabel(angleFrame, QStringLiteral("lblF"));
    auto* angleRow = new QHBoxLayout(angleFrame);
    angleRow->addWidget(sldF, 1);
    angleRow->addWidget(lblF);
    holdSize(lblF, angleText(-359));

    udPlosk = new QSpinBox(this);
    udPlosk->setObjectName(QStringLiteral("udPlosk"));
    udPlosk->setToolTip(QStringLiteral("Выбор плоскости"));
    udPlosk->setRange(0, 0);
    udPlosk->setSpecialValueText(QStringLiteral(" "));
    lblPlosk = valueLabel(this, QStringLiteral("lblPlosk"), QStringLiteral("Плоскость установки"));
    lblPlosk->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblPlosk->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    lblPlosk->setMinimumWidth(150);
    auto* planeRow = new QHBoxLayout;
    planeRow->addWidget(lblPlosk, 1);
    planeRow->addWidget(udPlosk);

    auto* all = new QVBoxLayout(this);
    all->addLayout(planeRow);
    all->addWidget(massFrame);
    all->addWidget(angleFrame);
    all->setSizeConstraint(QLayout::SetFixedSize);
    for (QWidget* w : std::initializer_list<QWidget*>{udPlosk, sldF, sldMassa})
        w->setEnabled(false);

    connect(udPlosk, &QSpinBox::valueChanged, this, &frmViewGruz::OutValue);
    connect(sldMassa, &QSlider::valueChanged, this, &frmViewGruz::sldMassa_Change);
    connect(sldF, &QSlider::valueChanged, this, &frmViewGruz::sldF_Change);

    if (!rsGruz || !rsVectors || rsGruz->RecordCount() == 0 || rsVectors->RecordCount() < 2) return;
    try {
        calc::InitPrognoz();
    } catch (const dao::Error& e) {
        // Nothing of the forecast was stored; closing and opening the window tries again.
        forms::MsgBox(QStringLiteral("Прогноз не начат, база данных не изменена.\r\n") + e.message(),
                      forms::vbExclamation, QStringLiteral("Прогноз"));
        return;
    }
    if (!calc::PrognozRunning()) return;
    weights_ = calc::PrognozWeights();
    // No other direction while the scratch rows stand in this one.
    if (shell::MainWindow* m = shell::Main()) {
        m->EnableDirectionCommands(false);
        directionsOff_ = true;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{udPlosk, sldF, sldMassa}) w->setEnabled(true);
    udPlosk->setSpecialValueText(QString());
    {
        const QSignalBlocker quiet(udPlosk);
        udPlosk->setRange(1, static_cast<int>(weights_.size()));
        udPlosk->setValue(1);
    }
    OutValue();
}

frmViewGruz* frmViewGruz::ShowTool() {
    const bool opening = !forms::existing<frmViewGruz>();
    frmViewGruz* w = shell::ShowOwned<frmViewGruz>();
    // Beside the vectors table it changes, not over it.
    if (opening) shell::PlaceAtRightEdge(w, 6585);
    return w;
}

void frmViewGruz::OutValue() {
    const int p = udPlosk->value();
    if (p < 1 || p > static_cast<int>(weights_.size())) return;
    const calc::PrognozWeight& w = weights_[p - 1];
    lblPlosk->setText(w.plane.toString());
    // A stored value beyond a slider's range is shown as it is and kept until the
    // slider is moved: putting the slider there must not rewrite the weight.
    const QSignalBlocker quietMass(sldMassa), quietAngle(sldF);
    sldMassa->setValue(w.mass);
    lblMassa->setText(massText(w.mass));
    sldF->setValue(w.angle);
    lblF->setText(angleText(w.angle));
}

void frmViewGruz::sldMassa_Change(int value) {
    const int p = udPlosk->value();
    if (p < 1 || p > static_cast<int>(weights_.size())) return;
    weights_[p - 1].mass = value;
    lblMassa->setText(massText(value));
    AccountPrognoz();
}

void frmViewGruz::sldF_Change(int value) {
    const int p = udPlosk->value();
    if (p < 1 || p > static_cast<int>(weights_.size())) return;
    weights_[p - 1].angle = value;
    lblF->setText(angleText(value));
    AccountPrognoz();
}

void frmViewGruz::AccountPrognoz() {
    if (!calc::PrognozRunning()) return;
    try {
        if (!calc::SetPrognozWeights(weights_))
            forms::MsgBox(QStringLiteral("Ошибка поиска данных"), forms::vbCritical,
                          QStringLiteral("Ошибка"));
    } catch (const dao::Error& e) {
        // The step was not stored: the sliders go back to the weights the forecast holds.
        weights_ = calc::PrognozWeights();
        OutValue();
        forms::MsgBox(QStringLiteral("Прогноз не пересчитан, база данных не изменена.\r\n") + e.message(),
                      forms::vbExclamation, QStringLiteral("Прогноз"));
    }
}

void frmViewGruz::closeEvent(QCloseEvent* e) {
    // The flag first: the windows re-initialised below are editable again only
    // once the forecast window no longer counts as open.
    gViewGruzLoaded = false;
    // Scratch rows go, the job comes back in every window; also without a forecast,
    // which removes any scratch rows left over.
    {
        // The directions come back also when the scratch rows cannot be deleted.
        struct DirectionsBack {
            bool off;
            ~DirectionsBack() {
                if (!off) return;
                if (shell::MainWindow* m = shell::Main()) m->EnableDirectionCommands(true);
            }
        } back{directionsOff_};
        directionsOff_ = false;
        calc::EndPrognoz();
    }
    Form::closeEvent(e);
}
