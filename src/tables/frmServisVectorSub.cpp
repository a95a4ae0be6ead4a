/*
 * Configures the shared vector window to split one vector along two directions, spelling out its
 * rows because the inputs and results mix within them.
 */
#include "tables/frmServisVectorSub.h"

// Each row is a caption, an amplitude cell and an angle cell. Inputs 0 and 1 are the vector, 2 and
// 3 the two direction angles; results 0 and 1 are the amplitudes, matching the labels taken below.
frmServisVectorSub::frmServisVectorSub()
    : Form(&gServisVectorSubLoaded,
           Definition{.name = QStringLiteral("frmServisVectorSub"),
                      .caption = QStringLiteral("Разложение вектора"),
                      .tool = calc::VectorTool::Decomposition,
                      .rows = {{{u"Вектор",
                                 {.input = 0, .tip = u"Амплитуда вектора"},
                                 {.input = 1, .tip = u"Угол вектора"}},
                                {u"Вектор А",
                                 {.result = 0, .name = "lblA1", .tip = u"Амплитуда вектора А"},
                                 {.input = 2, .tip = u"Угол вектора А"}},
                                {u"Вектор В",
                                 {.result = 1, .name = "lblA2", .tip = u"Амплитуда вектора В"},
                                 {.input = 3, .tip = u"Угол вектора В"}}}}}),
      lblA1(results_[0]),
      lblA2(results_[1]) {}
