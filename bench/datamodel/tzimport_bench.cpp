// Throughput of the time-zone imports over the real time-zone database
// sources, in input bytes per second. The peer is the floor of the
// conversion: reading the same lines twice through the stream and splitting
// them into tokens, without interpreting them.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "datamodel/tzimport.h"
#include "tools/memstream.h"

namespace {

const std::string& Sources() {
  static const std::string text = [] {
    std::string all;
    for (const char* name : {"africa", "antarctica", "asia", "australasia", "europe", "northamerica",
                             "southamerica", "etcetera", "backward"}) {
      std::ifstream f(std::string(CX_TESTDATA_DIR) + "/tz/" + name, std::ios::binary);
      std::ostringstream s;
      s << f.rdbuf();
      all += s.str();
    }
    return all;
  }();
  return text;
}

void BM_TzConvert(benchmark::State& state) {
  const std::string& src = Sources();
  if (src.empty()) return state.SkipWithError("time-zone sources not found");
  for (auto _ : state) {
    KtMemoryStream in(src.data(), src.size(), ktstream::kRead);
    KtMemoryStream out(1 << 20, 1 << 20);
    ConvertTimeZones(in, out);
    benchmark::DoNotOptimize(out.GetData());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_TzConvert);

void BM_TzTwoPassTokenFloor(benchmark::State& state) {
  const std::string& src = Sources();
  if (src.empty()) return state.SkipWithError("time-zone sources not found");
  CxTZImport tokens(nullptr);
  for (auto _ : state) {
    KtMemoryStream in(src.data(), src.size(), ktstream::kRead);
    size_t count = 0;
    for (int pass = 0; pass < 2; ++pass) {
      in.ResetError();
      in.Seek(0);
      for (String line; in.ReadLine(line);) {
        tokens.FeedLine(line);
        count += tokens.GetTokenCount();
      }
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_TzTwoPassTokenFloor);

}  // namespace

BENCHMARK_MAIN();
