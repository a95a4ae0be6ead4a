#pragma once

// Pearson correlation between each of the 26 regime parameters and each point of one
// vibration component over the job's runs, paired by position. Row 1 of Corelation
// holds the component's range per point, rows 2…27 the coefficients; a cell stays
// empty where the range is below its threshold, a deviation is 0 or the coefficient
// is weaker than the minimum.

#include <QString>
#include <array>

namespace dao {
class Database;
class Recordset;
}  // namespace dao

namespace calc {

inline const QString kCorelationRangeRow = QStringLiteral("* Изменение составляющей вибрации");

// The component: its recordset (the job's rows in run order), the field prefix
// ("A", "F" or "P") and its range threshold.
struct CorelationSource {
    const dao::Recordset* rows;
    QString prefix;
    float threshold;
};

enum class CorelationResult { Done, NoRegimes, UnequalSizes };

// Rebuilds Corelation in one transaction; with unequal sizes the table stays empty.
// `names` are the parameters' long names, indexed 1…26.
CorelationResult AccountCorelation(dao::Database& db, const dao::Recordset& mode,
                                   const CorelationSource& source, float minimum,
                                   const std::array<QString, 27>& names);

}  // namespace calc
