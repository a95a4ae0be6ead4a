/*
 * Configures the shared vector window for subtraction, with the result row captioned to match;
 * lblA and lblF point to labels the base already holds.
 */
#include "tables/frmServisVectorMinus.h"

frmServisVectorMinus::frmServisVectorMinus()
    : Form(&gServisVectorMinusLoaded,
           Definition{.name = QStringLiteral("frmServisVectorMinus"),
                      .caption = QStringLiteral("Разница векторов"),
                      .tool = calc::VectorTool::Difference,
                      .rows = TwoVectorRows(u"Разница", u"Амплитуда разницы векторов",
                                            u"Угол разницы векторов")}),
      lblA(results_[0]),
      lblF(results_[1]) {}
