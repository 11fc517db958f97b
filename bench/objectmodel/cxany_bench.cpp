// Typed values on the hot paths of scans and change lists: copying,
// comparing and matching conditions, for the common types. Each value
// benchmark has a peer on the plain C++ value, so the figures read as the
// cost of the typed handle.

#include <benchmark/benchmark.h>

#include "objectmodel/basictypes.h"
#include "objectmodel/conditions.h"
#include "objectmodel/cxany.h"
#include "tools/datetime.h"

namespace {

template <class T>
CxAny Make(const T& v, CxPropertyType* type) {
  return CxAny(&v, type);
}

CxAny ValueOf(int kind) {
  switch (kind) {
    case 0:
      return Make<int32_t>(123456, INT32_GetPropertyType());
    case 1:
      return Make(kbu::OUString::fromUtf8("Quarterly planning meeting"), UString_GetPropertyType());
    default:
      return Make(DateTime(Date(20240315), Time(14300000)), DateTime_GetPropertyType());
  }
}

const char* NameOf(int kind) { return kind == 0 ? "INT32" : kind == 1 ? "UString" : "DateTime"; }

void BM_CxAnyCopy(benchmark::State& state) {
  const CxAny v = ValueOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CxAny copy = v;
    benchmark::DoNotOptimize(copy);
  }
  state.SetLabel(NameOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CxAnyCopy)->DenseRange(0, 2);

void BM_CxAnyCopyOnWrite(benchmark::State& state) {
  const CxAny v = ValueOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CxAny copy = v;
    benchmark::DoNotOptimize(copy.Get());
  }
  state.SetLabel(NameOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CxAnyCopyOnWrite)->DenseRange(0, 2);

void BM_CxAnyDefault(benchmark::State& state) {
  for (auto _ : state) {
    CxAny v;
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_CxAnyDefault);

void BM_PlainStringCopy(benchmark::State& state) {
  const kbu::OUString s = kbu::OUString::fromUtf8("Quarterly planning meeting");
  for (auto _ : state) {
    kbu::OUString copy = s;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_PlainStringCopy);

void BM_CxAnyCompare(benchmark::State& state) {
  // Equal values made apart, so that no string body is shared.
  const CxAny a = ValueOf(static_cast<int>(state.range(0)));
  const CxAny b = ValueOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(a == b);
  state.SetLabel(NameOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CxAnyCompare)->DenseRange(0, 2);

void BM_PlainStringCompare(benchmark::State& state) {
  const kbu::OUString a = kbu::OUString::fromUtf8("Quarterly planning meeting");
  const kbu::OUString b = kbu::OUString::fromUtf8("Quarterly planning meeting");
  for (auto _ : state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_PlainStringCompare);

// FitsCondition of each common type with the operators the queries use.
void BM_FitsCondition(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const unsigned short op = static_cast<unsigned short>(state.range(1));
  const CxAny value = ValueOf(kind);
  const CxAny arg = ValueOf(kind);
  CxPropertyType* type = value.GetType();
  for (auto _ : state) benchmark::DoNotOptimize(type->FitsCondition(value.GetValue(), op, arg));
  state.SetLabel(std::string(NameOf(kind)) + " op " + std::to_string(op));
}
BENCHMARK(BM_FitsCondition)
    ->Args({0, CxOpEqual})
    ->Args({0, CxOpGreater})
    ->Args({2, CxOpGreaterEqual})
    ->Args({2, CxOpNegate | CxOpGreater})
    ->Args({1, CxOpEqual})
    ->Args({1, CxOpContains})
    ->Args({1, CxOpIgnoreCase | CxOpContains})
    ->Args({1, CxOpGreaterEqual})
    ->Args({1, CxOpTextSearch | CxOpContains});

}  // namespace

BENCHMARK_MAIN();
