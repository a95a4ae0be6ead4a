/*
 * Configures the shared vector window for addition; the label members are pointers to its first
 * two result labels, so the base must be constructed before they are copied.
 */
#include "tables/frmServisVectorAdd.h"

frmServisVectorAdd::frmServisVectorAdd()
    : Form(&gServisVectorAddLoaded,
           Definition{.name = QStringLiteral("frmServisVectorAdd"),
                      .caption = QStringLiteral("Сложение векторов"),
                      .tool = calc::VectorTool::Sum,
                      .rows = TwoVectorRows(u"Сумма", u"Амплитуда суммарного вектора",
                                            u"Угол суммарного вектора")}),
      lblA(results_[0]),
      lblF(results_[1]) {}
