#pragma once

// Internal to the engine layer: the SQL a recordset makes of its query (the row-id
// column, the keyset query, the order a changed row can be placed by) and of a
// criterion of Find*.

#include <QString>
#include <utility>
#include <vector>

#include "dao/RowSet.h"

// Each is explained where RecordsetSql.cpp defines it.
namespace dao::detail {

QString quoteId(const QString& id);
QString withRowid(const QString& translated, const QString& table);
QString keysetOf(const QString& translated, const QString& table);
int placeableOrder(const QString& translated, const RowSet& rs, QString& where);

// A criterion compiled against the fields of a recordset: field names become
// named parameters, the caller's '?' placeholders become :pN.
struct Criterion {
    QString sql;
    std::vector<std::pair<QString, int>> fields;  // parameter name, column index
    int userParams = 0;
};

Criterion compileCriterion(const QString& criterion, const std::vector<Column>& cols,
                           const QString& table = QString());

}  // namespace dao::detail
