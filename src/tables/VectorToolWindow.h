#pragma once

// The common base of the three vector calculators of the Service menu: four input
// boxes txtAF(0)…txtAF(3) and two result labels laid out as a small table of three
// rows (amplitude column, angle column). Every change of an input recomputes the
// results; there is no button, no table and no setting. A modeless dialog, so that
// it opens over its owner and Escape closes it.
//
// Each window is a forms::Form over this class and names its result labels itself.

#include <QDialog>
#include <QString>
#include <array>

#include "calc/VectorTools.h"

class QLabel;
class QLineEdit;

namespace tables {

class VectorToolWindow : public QDialog {
    Q_OBJECT
public:
    // One cell of the table: input box `input` (0…3), or result label `result`
    // (0…1) named `name`; with its tooltip.
    struct Cell {
        int input = -1;
        int result = -1;
        const char* name = nullptr;
        const char16_t* tip = u"";
    };
    struct Row {
        const char16_t* caption;
        Cell amplitude;
        Cell angle;
    };
    struct Definition {
        QString name;
        QString caption;
        calc::VectorTool tool;
        std::array<Row, 3> rows;
    };

    // The rows of the sum and the difference: vectors A and B typed in, then the
    // result row with its caption and the tooltips of its amplitude and angle.
    static std::array<Row, 3> TwoVectorRows(const char16_t* caption, const char16_t* amplitudeTip,
                                            const char16_t* angleTip);

    // Clears the results and computes them again from the four inputs.
    void Account();

    std::array<QLineEdit*, 4> txtAF{};

protected:
    explicit VectorToolWindow(const Definition& def);

    std::array<QLabel*, 2> results_{};

private:
    calc::VectorTool tool_;
};

}  // namespace tables
