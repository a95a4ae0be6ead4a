/*
 * Looks up regime parameter captions in two fixed tables that share one order, so a single number
 * picks the matching long and short text. Callers count from 1 and the tables from 0. The bulk
 * fill goes through the single lookups, so both ways give the same texts.
 */
#include "calc/RegimeParams.h"

namespace calc {

namespace {

// Element i - 1 names field Param<i>, one per line. The short captions mix in
// Latin Q, I, L and S on purpose: the regimes table has always shown them so.
// clang-format off
const char* const kLongNames[kParamCount] = {
    "Расход острого пара, т/час",
    "Давление острого пара, кг/см2",
    "Температура острого пара, °С",
    "Давление отработанного пара, кг/см2",
    "Давление в камере РС, кг/см2",
    "Давление верхнего ТО, кг/см2",
    "Давление нижнего ТО, кг/см2",
    "Температура нижнего ТО, °С",
    "Мощность активная, МВт",
    "Мощность реактивная, МВт",
    "Ток ротора генератора, кА",
    "Температура металла генератора, °С",
    "Расход сетевой воды, т/час",
    "Ход сервомотора ВД, мм",
    "Ход сервомотора НД, мм",
    "ОРР ВД, мм",
    "ОРР СД, мм",
    "ОРР НД, мм",
    "Осевой сдвиг, мм",
    "Температура масла на смазку, °С",
    "Температура ЦВД верх, °С",
    "Температура ЦВД низ, °С",
    "Температура фланца ЦВД слева, °С",
    "Температура фланца ЦВД справа, °С",
    "Температура выхлопа (сторона регулят.), °С",
    "Температура выхлопа (сторона генерат.), °С",
};

// Must keep the order of the long names: the ninth entry here, "Р,МВт", belongs to "Мощность
// активная, МВт" there. Moving an entry in one table alone would mislabel a quantity.
const char* const kShortNames[kParamCount] = {
    "Qосп,т/час",  "Росп,кг/см2", "Тосп,°С",  "Ротрп,кг/см2", "Ррс,кг/см2", "Рвто,кг/см2",
    "Рнто,кг/см2", "Тнто,°С",     "Р,МВт",    "Q,МВт",        "Iрг,кА",     "Тмет,°С",
    "Qсв,т/час",   "Lсвд,мм",     "Lснд,мм",  "ОРРВД,мм",     "ОРРСД,мм",   "ОРРНД,мм",
    "Sосев,мм",    "Тмас,°С",     "Тцвдв,°С", "Тцвдн,°С",     "Тфцвдл,°С",  "Тфцвдп,°С",
    "Твыхр,°С",    "Твыхг,°С",
};
// clang-format on

bool inRange(int i) { return i >= 1 && i <= kParamCount; }

}  // namespace

// The check runs before the subtraction is used, so 0 never becomes index -1, nor 27 index 26, one
// past the last entry.
QString paramName(int i) { return inRange(i) ? QString::fromUtf8(kLongNames[i - 1]) : QString(); }

QString paramShortName(int i) {
    return inRange(i) ? QString::fromUtf8(kShortNames[i - 1]) : QString();
}

void InitParamNames(std::span<QString, kParamCount + 1> names,
                    std::span<QString, kParamCount + 1> shortNames) {
    for (int i = 1; i <= kParamCount; ++i) {
        names[i] = paramName(i);
        shortNames[i] = paramShortName(i);
    }
}

}  // namespace calc
