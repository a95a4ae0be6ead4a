#include "tables/frmTableLowFreq.h"

frmTableLowFreq::frmTableLowFreq()
    : Form(&gTableLowFreqLoaded,
           Definition{.name = QStringLiteral("frmTableLowFreq"),
                      .caption = QStringLiteral("Таблица НЧ"),
                      .tag = QStringLiteral("TL"),
                      .table = QStringLiteral("LowFreq"),
                      .gridTitle = QStringLiteral("Таблица НЧ"),
                      .directional = true,
                      .openFlag = &gTableLowFreqLoaded}) {
    Form_Load();
}
