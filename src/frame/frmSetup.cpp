/*
 * Builds a settings dialog from three constant tables, each row tying a caption and a settings key
 * to the global variable it controls. The constructor makes one control per row and shows the
 * global's current value; the signal handlers get the row index, write the new value through the
 * row's pointer and save it under the row's key. Some options also act on open windows at once,
 * while the thresholds are announced to the rest of the program when the dialog closes.
 */
#include "frame/frmSetup.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "dao/Vb.h"
#include "forms/DataGrid.h"
#include "forms/DialogButtons.h"
#include "shell/CommandRegistry.h"
#include "shell/WindowUtils.h"
#include "frame/frmMain.h"
#include "state/Follow.h"
#include "state/Settings.h"
#include "state/State.h"
#include "tables/frmTableHighFreq.h"
#include "tables/frmTableLowFreq.h"
#include "tables/frmTableMode.h"
#include "tables/frmTableSpeed.h"
#include "tables/frmTableVectors.h"

namespace {

// The pointer leads to the live global, so a click changes the program's state directly and there
// is no earlier value to go back to.
struct Option {
    const char16_t* caption;
    const char* key;
    bool* value;
};

// Row order matters: chkSet_Click treats index 0 as automatic numbering, and the index is also
// part of the object name, as in "chkSet0".
const std::array<Option, 3> kSetOptions = {{
    {u"Автоподстановка номера режима", "AutoN", &gAutoN},
    {u"Сохранять размеры и позицию окон", "SafeForm", &gSafeForm},
    {u"Сохранять размеры таблиц", "SafeTable", &gSafeTable},
}};

// chkPrint_Click relies on the spokes being at index 4, so a row inserted above them would move
// the redraw to another option.
const std::array<Option, 5> kPrintOptions = {{
    {u"Вывод описание подшипников", "PrnVector", &gPrnVector},
    {u"Вывод описания границ", "PrnScale", &gPrnScale},
    {u"Вывод описания режимов", "PrnMode", &gPrnMode},
    {u"Вывод значения масштаба", "PrnMas", &gPrnMas},
    {u"Построение спиц ротора генератора", "PrnSpica", &gPrnSpica},
}};

struct Threshold {
    const char16_t* caption;
    const char* key;
    float* value;
};

// The row count is repeated in the size of txtKK and in the constructor's loops, so a new
// threshold needs all of them changed together.
const std::array<Threshold, 6> kThresholds = {{
    {u"Коэффициент корреляции", "KK", &gKK},
    {u"Амплитуда оборотной составляющей", "VarAo", &gVarAo},
    {u"Фаза оборотной составляющей", "VarFo", &gVarFo},
    {u"НЧ составляющая", "VarLF", &gVarLF},
    {u"ВЧ составляющая", "VarHF", &gVarHF},
    {u"Виброскорость", "VarSp", &gVarSp},
}};

// Does nothing when the window is not open, has no grid, or its grid has no columns yet; the count
// is tested first because column 0 is indexed directly.
template <class W>
void lockRunNumber(bool locked) {
    W* w = forms::existing<W>();
    forms::DataGrid* grid = w ? w->dbGrid : nullptr;
    if (grid && grid->Columns().Count() > 0) grid->Columns()[0].setLocked(locked);
}

// The tables whose run-number column follows automatic numbering, in this order.
void lockRunNumbers(bool locked) {
    lockRunNumber<frmTableVectors>(locked);
    lockRunNumber<frmTableSpeed>(locked);
    lockRunNumber<frmTableLowFreq>(locked);
    lockRunNumber<frmTableHighFreq>(locked);
    lockRunNumber<frmTableMode>(locked);
}

QCheckBox* addCheck(QWidget* page, QVBoxLayout* column, const QString& name, int index,
                    const Option& option) {
    auto* box = new QCheckBox(QString::fromUtf16(option.caption), page);
    box->setObjectName(name + QString::number(index));
    box->setChecked(*option.value);
    column->addWidget(box);
    return box;
}

}  // namespace

frmSetup::frmSetup(QWidget* owner) : Form(nullptr, owner) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Настройка"));
    setModal(true);

    tabSetup = new QTabWidget(this);
    tabSetup->setObjectName(QStringLiteral("tabSetup"));

    auto* main = new QWidget(tabSetup);
    auto* mainColumn = new QVBoxLayout(main);
    for (int i = 0; i < 3; ++i)
        chkSet[i] = addCheck(main, mainColumn, QStringLiteral("chkSet"), i, kSetOptions[i]);
    mainColumn->addStretch();
    tabSetup->addTab(main, QStringLiteral("Основные"));

    auto* print = new QWidget(tabSetup);
    auto* printColumn = new QVBoxLayout(print);
    for (int i = 0; i < 5; ++i)
        chkPrint[i] = addCheck(print, printColumn, QStringLiteral("chkPrint"), i, kPrintOptions[i]);
    printColumn->addStretch();
    tabSetup->addTab(print, QStringLiteral("Печать"));

    auto* corel = new QWidget(tabSetup);
    auto* form = new QFormLayout(corel);
    for (int i = 0; i < 6; ++i) {
        txtKK[i] = new QLineEdit(corel);
        txtKK[i]->setObjectName(QStringLiteral("txtKK%1").arg(i));
        txtKK[i]->setMaximumWidth(90);
        txtKK[i]->setText(vb::SingleText(*kThresholds[i].value));
        shell::InstallFilterKey(txtKK[i]);
        auto* label = new QLabel(QString::fromUtf16(kThresholds[i].caption), corel);
        label->setObjectName(QStringLiteral("lblKK%1").arg(i));
        label->setBuddy(txtKK[i]);
        form->addRow(label, txtKK[i]);
    }
    tabSetup->addTab(corel, QStringLiteral("Коэффициент корреляции"));

    cmdClose = new QPushButton(QStringLiteral("&Закрыть"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Enter in a threshold field therefore closes the dialog; nothing is lost, since valid input
    // was stored as it was typed.
    cmdClose->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* top = new QVBoxLayout(this);
    top->addWidget(tabSetup);
    top->addLayout(buttons);

    for (int i = 0; i < 3; ++i)
        connect(chkSet[i], &QCheckBox::clicked, this, [this, i] { chkSet_Click(i); });
    for (int i = 0; i < 5; ++i)
        connect(chkPrint[i], &QCheckBox::clicked, this, [this, i] { chkPrint_Click(i); });
    // These connections come after the initial setText calls because textChanged also fires for
    // changes made by code; connected earlier, filling the fields would write the settings again.
    // The check boxes use clicked, which setChecked does not emit.
    for (int i = 0; i < 6; ++i)
        connect(txtKK[i], &QLineEdit::textChanged, this, [this, i] { txtKK_Change(i); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    forms::MakeFixedDialog(this);
}

void frmSetup::ShowModal(QWidget* owner) {
    auto* d = new frmSetup(owner);
    d->exec();  // deletes the dialog as it closes
}

// The global is set before the tables are locked, because lockRunNumbers is passed gAutoN itself.
void frmSetup::chkSet_Click(int index) {
    const bool on = chkSet[index]->isChecked();
    *kSetOptions[index].value = on;
    if (index == 0) lockRunNumbers(gAutoN);
    settings::SaveBool(settings::kConfig, QLatin1String(kSetOptions[index].key), on);
}

void frmSetup::chkPrint_Click(int index) {
    const bool on = chkPrint[index]->isChecked();
    *kPrintOptions[index].value = on;
    settings::SaveBool(settings::kConfig, QLatin1String(kPrintOptions[index].key), on);
    // The spokes are the one print option the screen shows as well.
    if (index == 4 && gDiagramLoaded) shell::Procedures().DrawDiagram();
}

// Runs on each change of the text, so intermediate numbers are stored as well: typing 12 into an
// empty field saves 1 and then 12. The parsed double is narrowed to float once, and that same
// value goes to both the global and the settings.
void frmSetup::txtKK_Change(int index) {
    // A text that is no number (yet) keeps the last valid value.
    const std::optional<double> number = vb::ParseNumber(txtKK[index]->text());
    if (!number) return;
    const float value = static_cast<float>(*number);
    *kThresholds[index].value = value;
    settings::SaveSingle(settings::kConfig, QLatin1String(kThresholds[index].key), value);
}

// The announcement is sent once per closing, even if no threshold was changed, and not for the
// numbers passed through while typing. The dialog deletes itself on closing, so code after
// Form::done should not rely on its members.
void frmSetup::done(int result) {
    Form::done(result);
    // Both the close button and the window's close box end here.
    frame::Announce(frame::Cause::Thresholds);
}
