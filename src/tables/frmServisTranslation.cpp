/*
 * Lays out a small converter window and recomputes its result from the widgets on every edit. The
 * two text boxes and four lists are the only state: each change signal leads to Account, which
 * hands the texts and list positions to the calculation and shows the text it returns.
 */
#include "tables/frmServisTranslation.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "calc/QuantityConverter.h"
#include "tables/ServiceWindow.h"

namespace {

// Qt selects the first entry when items go into an empty list, so the index is reset after
// filling, not before.
QComboBox* list(QWidget* parent, const QString& name, const QStringList& entries) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(entries);
    c->setCurrentIndex(-1);  // nothing chosen until the user chooses
    return c;
}

}  // namespace

// The widgets are created first, then placed, and connected last, so filling the lists cannot
// start a calculation while some of the widgets do not exist yet.
frmServisTranslation::frmServisTranslation() : Form(&gServisTranslationLoaded) {
    setObjectName(QStringLiteral("frmServisTranslation"));
    setWindowTitle(QStringLiteral("Конвертор"));

    // The order matters: Account passes positions, not texts, so 0 is micrometres, 1 is mm/s and 2
    // is m/s2 for input and output alike.
    const QStringList units = {QStringLiteral("мкм"), QStringLiteral("мм/с"),
                               QStringLiteral("м/с2")};
    // Positions are passed on here too: 0 peak-to-peak, 1 RMS, 2 peak.
    const QStringList forms = {QStringLiteral("Размах"), QStringLiteral("СКЗ"),
                               QStringLiteral("Пик")};
    txtIn[0] = tables::NumberBox(this, QStringLiteral("txtIn0"));
    txtIn[1] = tables::NumberBox(this, QStringLiteral("txtIn1"));
    cmbIn = list(this, QStringLiteral("cmbIn"), units);
    cmbPredIn = list(this, QStringLiteral("cmbPredIn"), forms);
    cmbOut = list(this, QStringLiteral("cmbOut"), units);
    cmbPredOut = list(this, QStringLiteral("cmbPredOut"), forms);
    lblOut = tables::ResultLabel(this, QStringLiteral("lblOut"));
    for (QWidget* w : std::initializer_list<QWidget*>{txtIn[0], txtIn[1]}) w->setFixedWidth(110);
    // A result of twenty and more digits is shown whole: the cell spans the unit column's
    // room and widens the window for a longer one.
    lblOut->setMinimumWidth(
        lblOut->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000000000,00")) +
        2 * lblOut->frameWidth() + 8);
    for (QComboBox* c : {cmbIn, cmbPredIn, cmbOut, cmbPredOut}) c->setMinimumWidth(110);

    // Five columns: captions, number boxes, the hertz mark, captions again, lists. Rows 0 and 1
    // hold the input, row 2 the line, rows 3 and 4 the result.
    auto* grid = new QGridLayout(this);
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    grid->addWidget(label(QStringLiteral("Значение")), 0, 0);
    grid->addWidget(txtIn[0], 0, 1);
    grid->addWidget(label(QStringLiteral("Ед. изм.")), 0, 3);
    grid->addWidget(cmbIn, 0, 4);
    grid->addWidget(label(QStringLiteral("Частота")), 1, 0);
    grid->addWidget(txtIn[1], 1, 1);
    grid->addWidget(label(QStringLiteral("Гц")), 1, 2);
    grid->addWidget(label(QStringLiteral("Представление")), 1, 3);
    grid->addWidget(cmbPredIn, 1, 4);
    // Input above the line, the result below it.
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 2, 0, 1, 5);
    grid->addWidget(label(QStringLiteral("Значение")), 3, 0);
    // Spans columns 1 and 2, as no unit mark stands beside the result.
    grid->addWidget(lblOut, 3, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("Ед. изм.")), 3, 3);
    grid->addWidget(cmbOut, 3, 4);
    grid->addWidget(label(QStringLiteral("Представление")), 4, 3);
    grid->addWidget(cmbPredOut, 4, 4);
    grid->setColumnMinimumWidth(2, 16);

    // Account takes no arguments; Qt drops the text or index the signals carry, and Account reads
    // every widget afresh.
    for (QLineEdit* box : txtIn)
        connect(box, &QLineEdit::textChanged, this, &frmServisTranslation::Account);
    for (QComboBox* c : {cmbIn, cmbPredIn, cmbOut, cmbPredOut})
        connect(c, &QComboBox::currentIndexChanged, this, &frmServisTranslation::Account);
    tables::MakeFixedToolWindow(this);
}

// A list with nothing chosen passes -1, and the box texts go on unparsed, so incomplete input is
// left to the calculation to handle.
void frmServisTranslation::Account() {
    lblOut->setText(calc::AccountTranslation(txtIn[0]->text(), txtIn[1]->text(),
                                             cmbIn->currentIndex(), cmbPredIn->currentIndex(),
                                             cmbOut->currentIndex(), cmbPredOut->currentIndex()));
}

// Only the form changes here, so neither the units nor the frequency are read. Positions 2 and 0
// ask for a peak restated as peak-to-peak.
double frmServisTranslation::AccountPred(double value) const {
    return calc::ConvertForm(value, cmbPredIn->currentIndex(), cmbPredOut->currentIndex());
}
