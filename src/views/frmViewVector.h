#pragma once

// "Представление векторов": the name, colour, line style, width and shown flag of the
// job's eight points, each change written to the job at once and every open window
// brought in step. A tool window owned by the main window.

#include <QWidget>
#include <array>

#include "forms/WindowRegistry.h"
#include "state/Follow.h"
#include "state/State.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace views {
class LineSample;

// The preset palettes 1…7 ("Основной" … "Случайный"): colours and style codes of the
// eight points. Preset 7 draws random colours from a generator that every start of the
// program begins alike.
struct Preset {
    std::array<int, 9> color{};
    std::array<int, 9> style{};
};
Preset PresetPalette(int n);
QString PresetCaption(int n);

// The longest point name the job's record holds.
inline constexpr int kPointNameLength = 50;
}  // namespace views

class frmViewVector : public forms::Form<frmViewVector, QWidget> {
    Q_OBJECT
public:
    frmViewVector();

    // Shows the window at the right edge of the screen (or brings it to the front).
    static frmViewVector* ShowTool();

    // The controls from the program state.
    void Init();
    // The samples, then the eight points into the job's record; redraws what shows them.
    void SaveStyle();

    std::array<QLineEdit*, 9> txtNameVector{};     // 1…8
    std::array<QCheckBox*, 9> chkVector{};         // 1…8
    std::array<views::LineSample*, 9> lineVector{};  // 1…8; a click opens "Тип линии"
    std::array<QPushButton*, 8> cmdNabor{};        // 1…7

private:
    void Follow(const frame::Announcement& a);
    void txtNameVector_LostFocus(int i);
    void chkVector_Click(int i);
    void lblSetColor_Click(int i);
    void cmdNabor_Click(int n);
    void showSample(int i);

    bool initialising_ = false;
    frame::Following following_{[this](const frame::Announcement& a) { Follow(a); }};
};
