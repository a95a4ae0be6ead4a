#include "tables/frmTableHighFreq.h"

frmTableHighFreq::frmTableHighFreq()
    : Form(&gTableHighFreqLoaded,
           Definition{.name = QStringLiteral("frmTableHighFreq"),
                      .caption = QStringLiteral("Таблица ВЧ"),
                      .tag = QStringLiteral("TH"),
                      .table = QStringLiteral("HighFreq"),
                      .gridTitle = QStringLiteral("Таблица ВЧ"),
                      .directional = true,
                      .openFlag = &gTableHighFreqLoaded}, QStringLiteral("P3")) {
    Form_Load();
}
