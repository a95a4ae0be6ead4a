/*
 * Lays out a small dialog of number boxes and result labels from a Definition and keeps the
 * results in step with the boxes. The constructor stores each widget under the index its cell
 * carries, and Account reads the boxes by that index, so calc::AccountVectorTool gets the four
 * texts in a fixed order. It answers with either a box to select or two texts to show.
 */
#include "tables/VectorToolWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "tables/ServiceWindow.h"

namespace tables {

VectorToolWindow::VectorToolWindow(const Definition& def) : tool_(def.tool) {
    setObjectName(def.name);
    setWindowTitle(def.caption);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(8);
    auto* amplitudeHead = new QLabel(QStringLiteral("Амплитуда"), this);
    auto* angleHead = new QLabel(QStringLiteral("Угол, град"), this);
    amplitudeHead->setObjectName(QStringLiteral("lblHeadA"));
    angleHead->setObjectName(QStringLiteral("lblHeadF"));
    grid->addWidget(amplitudeHead, 0, 1, Qt::AlignHCenter);
    grid->addWidget(angleHead, 0, 2, Qt::AlignHCenter);

    // A cell with input 0 or more becomes a box; otherwise its result index is used. The three
    // rows together must name inputs 0 to 3 and results 0 and 1, since Account uses all six
    // pointers.
    auto place = [this, grid](const Cell& c, int row, int column) {
        QWidget* w = nullptr;
        if (c.input >= 0) {
            txtAF[c.input] =
                NumberBox(this, QStringLiteral("txtAF%1").arg(c.input), QString::fromUtf16(c.tip));
            w = txtAF[c.input];
        } else {
            results_[c.result] =
                ResultLabel(this, QString::fromLatin1(c.name), QString::fromUtf16(c.tip));
            w = results_[c.result];
        }
        w->setFixedWidth(100);
        grid->addWidget(w, row, column);
    };
    for (int r = 0; r < 3; ++r) {
        const Row& row = def.rows[r];
        auto* caption = new QLabel(QString::fromUtf16(row.caption), this);
        caption->setObjectName(QStringLiteral("lblRow%1").arg(r));
        grid->addWidget(caption, r + 1, 0);
        place(row.amplitude, r + 1, 1);
        place(row.angle, r + 1, 2);
    }
    for (QLineEdit* box : txtAF)
        connect(box, &QLineEdit::textChanged, this, &VectorToolWindow::Account);
    MakeFixedToolWindow(this);
}

std::array<VectorToolWindow::Row, 3> VectorToolWindow::TwoVectorRows(const char16_t* caption,
                                                                     const char16_t* amplitudeTip,
                                                                     const char16_t* angleTip) {
    return {{{u"Вектор А",
              {.input = 0, .tip = u"Амплитуда вектора А"},
              {.input = 1, .tip = u"Угол вектора А"}},
             {u"Вектор В",
              {.input = 2, .tip = u"Амплитуда вектора В"},
              {.input = 3, .tip = u"Угол вектора В"}},
             {caption,
              {.result = 0, .name = "lblA", .tip = amplitudeTip},
              {.result = 1, .name = "lblF", .tip = angleTip}}}};
}

void VectorToolWindow::Account() {
    // Cleared first, so that the early return below leaves no result of the former inputs on show.
    for (QLabel* l : results_) l->clear();
    std::array<QString, 4> texts;
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = txtAF[i]->text();
    const calc::VectorToolView view = calc::AccountVectorTool(tool_, texts);
    // An index of 0 or more names a box whose text gets selected; selecting does not emit
    // textChanged, so Account is not entered again.
    if (view.selectIndex >= 0) {
        txtAF[view.selectIndex]->selectAll();
        return;
    }
    results_[0]->setText(view.first);
    results_[1]->setText(view.second);
}

}  // namespace tables
