#pragma once

#include <QDateTime>

#include "exchange/TableLayout.h"
#include "forms/DataGrid.h"

// A small table as a window would give it: run number, one amplitude, a time and a
// remark, each column with the alignment its grid column has.
inline exchange::TableData SampleTable(const QString& caption = QStringLiteral("Таблица режимов")) {
    exchange::TableData t;
    t.caption = caption;
    t.columns = {{0, QStringLiteral("№ режима"), QStringLiteral("N"), forms::dbgCenter},
                 {1, QStringLiteral("1(А)"), QStringLiteral("A1"), forms::dbgRight},
                 {2, QStringLiteral("Время"), QStringLiteral("Time"), forms::dbgLeft},
                 {3, QStringLiteral("Режим"), QStringLiteral("Mode"), forms::dbgLeft}};
    t.types = {dao::FieldType::Long, dao::FieldType::Single, dao::FieldType::Date, dao::FieldType::Text};
    const QDateTime at(QDate(2026, 12, 17), QTime(14, 5));
    t.rows = {{1, 1.5, at, QStringLiteral("=A1+1")},
              {2, dao::Null(), dao::Null(), QStringLiteral("0001")},
              {3, static_cast<double>(2.3f), at.addDays(1), QStringLiteral("1-2")}};
    return t;
}

// A table of `columns` Long columns and `rows` records.
inline exchange::TableData WideTable(int columns, int rows) {
    exchange::TableData t;
    t.caption = QStringLiteral("Таблица векторов");
    for (int c = 0; c < columns; ++c) {
        t.columns.append({c, QStringLiteral("К%1").arg(c + 1), QStringLiteral("F%1").arg(c), forms::dbgGeneral});
        t.types.push_back(dao::FieldType::Long);
    }
    for (int r = 0; r < rows; ++r) t.rows.emplace_back(columns, QVariant(r));
    return t;
}
