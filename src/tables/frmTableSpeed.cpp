#include "tables/frmTableSpeed.h"

frmTableSpeed::frmTableSpeed()
    : Form(&gTableSpeedLoaded,
           Definition{.name = QStringLiteral("frmTableSpeed"),
                      .caption = QStringLiteral("Таблица скоростей"),
                      .tag = QStringLiteral("TS"),
                      .table = QStringLiteral("Speed"),
                      .gridTitle = QStringLiteral("Таблица скоростей"),
                      .directional = true,
                      .openFlag = &gTableSpeedLoaded}) {
    Form_Load();
}
