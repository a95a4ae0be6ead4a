// Like with many stars over a long run, against the floor of one pass over the same text.
#include <benchmark/benchmark.h>

#include <QString>

#include "dao/JetSql.h"

namespace {

// Sixty letters against eight stars: a matcher that tries every split of the run takes
// minutes here; one in proportion to text times pattern stays near the floor below.
void BM_LikeManyStars(benchmark::State& state) {
    const QString text(static_cast<int>(state.range(0)), QChar(u'а'));
    const QString pattern = QStringLiteral("*а*а*а*а*а*а*а*а*я");
    for (auto _ : state) benchmark::DoNotOptimize(dao::jet::Like(text, pattern));
}
BENCHMARK(BM_LikeManyStars)->Arg(40)->Arg(60)->Unit(benchmark::kMicrosecond);

// The floor: the same text against itself, one pass without a star.
void BM_LikeFloor(benchmark::State& state) {
    const QString text(static_cast<int>(state.range(0)), QChar(u'а'));
    for (auto _ : state) benchmark::DoNotOptimize(dao::jet::Like(text, text));
}
BENCHMARK(BM_LikeFloor)->Arg(40)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
