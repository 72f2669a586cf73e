// Appending to a growable array against the standard vector, for plain values and for
// shared strings.
#include "base/Containers/autoArray.hpp"
#include "base/Strings/rString.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
template <class Array>
void Append(Array &array, const typename Array::value_type &value)
{
  array.push_back(value);
}
// More specialized than the template above, so overload resolution picks it for an AutoArray; the
// standard vector goes through push_back.
template <class Type>
void Append(AutoArray<Type> &array, const Type &value)
{
  array.Add(value);
}

template <class Type>
Type ValueOf(int32_t i)
{
  if constexpr (std::is_same_v<Type, RString>)
  {
    // Built once, so later calls only copy the same string and the loop does not time its making
    // from text.
    static const RString text("name");
    return text;
  }
  else
    return Type(i);
}
} // namespace

template <class Array, class Type>
static void BM_Append(benchmark::State &state)
{
  int32_t n = int32_t(state.range(0));
  for (auto _ : state)
  {
    // A new array in every iteration, with no space reserved, so growth from empty is part of the
    // time.
    Array array;
    for (int32_t i = 0; i < n; ++i) Append(array, ValueOf<Type>(i));
    // Keeps the compiler from dropping the appends. It takes element 0, so n must be at least 1.
    benchmark::DoNotOptimize(&array[0]);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK_TEMPLATE(BM_Append, AutoArray<int32_t>, int32_t)->Arg(1000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_Append, std::vector<int32_t>, int32_t)->Arg(1000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_Append, AutoArray<RString>, RString)->Arg(1000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_Append, std::vector<RString>, RString)->Arg(1000)->Arg(1000000);
