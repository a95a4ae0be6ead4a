/*
 * Edits name, visibility, colour, style and width of the eight bearing lines, where row i of the
 * window stands for element i of the global gPoint arrays. The handlers change those arrays first
 * and then call SaveStyle, which writes them to rsConfig and redraws the windows that use them.
 * Init runs the other way, from the arrays into the controls, on opening and when another job is
 * shown. The preset palettes offered by the buttons are defined here too.
 */
#include "views/frmViewVector.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <random>

#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "shell/CommandRegistry.h"
#include "shell/Links.h"
#include "shell/WindowUtils.h"
#include "shell/Windows.h"
#include "views/ViewWindow.h"
#include "views/LineSample.h"
#include "views/ViewCommands.h"
#include "views/frmViewGraphik.h"
#include "views/frmStyleVector.h"
#include "views/frmViewLine.h"

namespace views {

QString PresetCaption(int n) {
    // Slot 0 is a filler, so that preset numbers 1 to 7 index the captions directly; other numbers
    // give an empty string.
    static const char* const captions[] = {"",         "Основной",    "Слабый",     "Яркий",
                                           "Дополнительный", "Стильный", "Монохромный", "Случайный"};
    return n >= 1 && n <= 7 ? QString::fromUtf8(captions[n]) : QString();
}

Preset PresetPalette(int n) {
    static const std::array<std::array<int, 8>, 7> colours = {{
        {0x800000, 0xFF, 0xFF0000, 0xFF00, 0x8080FF, 0x408000, 0xFFFF, 0xFF00FF},
        {0x0, 0x800000, 0x8000, 0x808000, 0x80, 0x800080, 0x8080, 0xC0C0C0},
        {0x808080, 0xFF0000, 0xFF00, 0xFFFF00, 0xFF, 0xFF00FF, 0xFFFF, 0xC0C0C0},
        {0xFFFF, 0x80FF, 0x8000, 0xFF0000, 0x808000, 0x4080, 0x800000, 0xFF},
        {0x0, 0x0, 0x0, 0x0, 0x0, 0x40000, 0x200000, 0x6C0000},
        {0x0, 0x202020, 0x404040, 0x606060, 0x808080, 0xA0A0A0, 0xC0C0C0, 0xE0E0E0},
        {},
    }};
    Preset p;
    // Style 1 is the default for every line; only preset 5 changes it below.
    p.style.fill(1);
    if (n < 1 || n > 7) return p;
    if (n == 7) {
        // Never seeded by the program: every start yields the same palettes in turn.
        static std::mt19937 generator;
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // 16777216 is one more than 0xFFFFFF. A draw of 0.99999999 gives about 16777215.83, which
        // rounds up to 16777216, so the result is capped.
        for (int i = 1; i <= 8; ++i)
            p.color[i] = std::min(0xFFFFFF, static_cast<int>(vb::RoundHalfEven(unit(generator) * 16777216.0)));
        return p;
    }
    for (int i = 1; i <= 8; ++i) p.color[i] = colours[n - 1][i - 1];
    if (n == 5)
        for (int i = 1; i <= 5; ++i) p.style[i] = i;
    return p;
}

}  // namespace views

namespace {

// The table windows, by their open flags: the window registry knows them.
void setGridColumns(std::initializer_list<const bool*> windows) {
    for (const bool* flag : windows)
        if (QWidget* w = forms::openFormOf(flag)) shell::SetGridColumns(w);
}

void refreshChart() {
    // A closed window can still be found until it is deleted, so the open flag is tested as well.
    if (frmViewGraphik* chart = forms::existing<frmViewGraphik>(); chart && gViewGraphikLoaded)
        chart->AddData();
}

}  // namespace

frmViewVector::frmViewVector() : Form(&gViewVectorLoaded) {
    setObjectName(QStringLiteral("frmViewVector"));
    setWindowTitle(QStringLiteral("Представление векторов"));
    setWindowFlags(Qt::Tool);

    auto* grid = new QGridLayout(this);
    for (int i = 1; i <= 8; ++i) {
        chkVector[i] = new QCheckBox(this);
        chkVector[i]->setObjectName(QStringLiteral("chkVector%1").arg(i));
        chkVector[i]->setToolTip(QStringLiteral("Вкл/выкл"));
        txtNameVector[i] = new QLineEdit(this);
        txtNameVector[i]->setObjectName(QStringLiteral("txtNameVector%1").arg(i));
        txtNameVector[i]->setToolTip(QStringLiteral("Название подшипника"));
        txtNameVector[i]->setMaxLength(views::kPointNameLength);
        // Room for a usual bearing name, and for the window's title above.
        txtNameVector[i]->setMinimumWidth(txtNameVector[i]->fontMetrics().averageCharWidth() * 24);
        lineVector[i] = new views::LineSample(this);
        lineVector[i]->setObjectName(QStringLiteral("lineVector%1").arg(i));
        lineVector[i]->setToolTip(QStringLiteral("Тип линии"));
        grid->addWidget(new QLabel(QStringLiteral("%1.").arg(i), this), i, 0);
        grid->addWidget(chkVector[i], i, 1);
        grid->addWidget(txtNameVector[i], i, 2);
        grid->addWidget(lineVector[i], i, 3);
        connect(txtNameVector[i], &QLineEdit::editingFinished, this, [this, i] { txtNameVector_LostFocus(i); });
        // clicked is emitted for the user's clicks but not for setChecked, so filling the boxes in
        // Init does not run the handler.
        connect(chkVector[i], &QCheckBox::clicked, this, [this, i] { chkVector_Click(i); });
        connect(lineVector[i], &views::LineSample::clicked, this, [this, i] { lblSetColor_Click(i); });
    }
    auto* presets = new QGridLayout;
    for (int n = 1; n <= 7; ++n) {
        cmdNabor[n] = new QPushButton(views::PresetCaption(n), this);
        cmdNabor[n]->setObjectName(QStringLiteral("cmdNabor%1").arg(n));
        // Two buttons to a row: preset 1 goes to row 0, column 0, preset 2 to row 0, column 1, and
        // preset 7 alone to row 3.
        presets->addWidget(cmdNabor[n], (n - 1) / 2, (n - 1) % 2);
        connect(cmdNabor[n], &QPushButton::clicked, this, [this, n] { cmdNabor_Click(n); });
    }
    grid->addLayout(presets, 9, 0, 1, 4);

    Init();
}

frmViewVector* frmViewVector::ShowTool() {
    const bool opening = !forms::existing<frmViewVector>();
    frmViewVector* w = shell::ShowOwned<frmViewVector>();
    if (opening) shell::PlaceAtRightEdge(w, 630);
    return w;
}

void frmViewVector::showSample(int i) {
    // The correction is made in the global array, not just in the sample, so a width of 0 is also
    // saved as 1.
    if (gPointWidth[i] == 0) gPointWidth[i] = 1;
    lineVector[i]->setLine(gPointColor[i], gPointStyle[i], gPointWidth[i]);
}

void frmViewVector::Init() {
    // Disabling a name field that has the focus can end its editing and run
    // txtNameVector_LostFocus; the flag keeps that from saving while the rows are half filled.
    initialising_ = true;
    for (int i = 1; i <= 8; ++i) {
        txtNameVector[i]->setText(gPointName[i]);
        // A long name shows its beginning, which tells the bearings apart.
        txtNameVector[i]->setCursorPosition(0);
        chkVector[i]->setChecked(gPointOn[i]);
        // The sample of a switched-off line is hidden, so it is not refreshed here; SaveStyle
        // brings it up to date before it can be shown again.
        if (gPointOn[i]) showSample(i);
        txtNameVector[i]->setEnabled(gPointOn[i]);
        lineVector[i]->setEnabled(gPointOn[i]);
        lineVector[i]->setVisible(gPointOn[i]);
    }
    initialising_ = false;
}

void frmViewVector::SaveStyle() {
    // Comes before the saving because showSample turns zero widths into 1, for hidden lines too.
    for (int i = 1; i <= 8; ++i) showSample(i);
    if (rsConfig && rsConfig->RecordCount() > 0) {
        rsConfig->MoveFirst();
        for (int i = 1; i <= 8; ++i) {
            const QString n = QString::number(i);
            rsConfig->Edit();
            rsConfig->SetValue("Name" + n, gPointName[i]);
            rsConfig->SetValue("Color" + n, gPointColor[i]);
            rsConfig->SetValue("Style" + n, gPointStyle[i]);
            rsConfig->SetValue("Visible" + n, gPointOn[i]);
            rsConfig->SetValue("Width" + n, gPointWidth[i]);
            rsConfig->Update();
        }
    }
    // The redrawing does not depend on a config record being there, since the arrays have changed
    // in any case.
    views::RedrawDiagramWindows();
    if (frmViewLine* l = forms::existing<frmViewLine>()) l->Redraw();
    refreshChart();
}

void frmViewVector::txtNameVector_LostFocus(int i) {
    if (initialising_) return;
    // After editing, the field goes back to showing the start of the name, as Init leaves it.
    txtNameVector[i]->setCursorPosition(0);
    gPointName[i] = txtNameVector[i]->text().left(views::kPointNameLength);
    setGridColumns({&gTableVectorsLoaded, &gTableChuvLoaded, &gTableHighFreqLoaded,
                    &gTableLowFreqLoaded, &gTablePrirarLoaded, &gTableSpeedLoaded,
                    &gTableCorelationLoaded});
    refreshChart();
    SaveStyle();
}

void frmViewVector::chkVector_Click(int i) {
    if (initialising_) return;
    gPointOn[i] = chkVector[i]->isChecked();
    txtNameVector[i]->setEnabled(gPointOn[i]);
    lineVector[i]->setEnabled(gPointOn[i]);
    lineVector[i]->setVisible(gPointOn[i]);
    setGridColumns({&gTableVectorsLoaded, &gTablePrirarLoaded, &gTableChuvLoaded,
                    &gTableSpeedLoaded, &gTableLowFreqLoaded, &gTableHighFreqLoaded});
    // InitData and not just Redraw, because the anchor menu is made from the points and has to
    // follow a bearing switched on or off.
    if (frmViewLine* l = forms::existing<frmViewLine>()) l->InitData();
    setGridColumns({&gTableCorelationLoaded});
    if (gTablePrirarMaxLoaded) shell::Call(shell::Links().AccountPrirarMax);
    refreshChart();
    SaveStyle();
    gPointOnCount = 0;
    for (int k = 1; k <= 8; ++k)
        if (gPointOn[k]) ++gPointOnCount;
}

void frmViewVector::lblSetColor_Click(int i) {
    if (initialising_) return;
    // The dialog knows only the gLine record, so the line's values are copied in before it and
    // back after it. ShowModal must not return until the dialog is closed, or the old values would
    // be copied back.
    gLineColor = gPointColor[i];
    gLineStyle = gPointStyle[i];
    gLineWidth = gPointWidth[i];
    frmStyleVector::ShowModal(this);
    gPointColor[i] = gLineColor;
    gPointStyle[i] = gLineStyle;
    gPointWidth[i] = gLineWidth;
    // There is no cancelled case to test for, as the dialog keeps its changes however it is
    // closed; saving therefore follows every time.
    SaveStyle();
}

void frmViewVector::cmdNabor_Click(int n) {
    const views::Preset p = views::PresetPalette(n);
    // A preset replaces colour and style of all eight lines, including those switched off, while
    // names, widths and visibility stay as they are.
    for (int i = 1; i <= 8; ++i) {
        gPointColor[i] = p.color[i];
        gPointStyle[i] = p.style[i];
    }
    SaveStyle();
}

void frmViewVector::Follow(const frame::Announcement& a) {
    // A window closed, and not deleted yet, shows nothing any more.
    if (!isLoaded()) return;
    if (a.cause == frame::Cause::JobShown) Init();
}
