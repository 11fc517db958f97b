// Throughput of the time-zone imports over the real time-zone database
// sources, in input bytes per second: the conversion of the sources, and the
// directory import of its output. Each has a floor beside it: for the
// conversion, reading the same lines twice and splitting them into tokens
// without interpreting them; for the import, finding the line ends and
// colons of the same text.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "datamodel/dirimport.h"
#include "datamodel/dirparser.h"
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

const std::string& Converted() {
  static const std::string text = [] {
    const std::string& src = Sources();
    KtMemoryStream in(src.data(), src.size(), ktstream::kRead);
    KtMemoryStream out(1 << 20, 1 << 20);
    ConvertTimeZones(in, out);
    return std::string(static_cast<const char*>(out.GetData()), out.GetSize());
  }();
  return text;
}

// Counts the values the parser delivers.
class CountingImport : public CxDirImport {
 public:
  CountingImport() : CxDirImport(nullptr, nullptr, CxDirImportScope::kAnyContainer) {}
  int NewPropertyValue(const kbu::OUString&, const CxDirImportParameterList&, const kbu::OUString& value,
                       unsigned char) override {
    nUnits += static_cast<size_t>(value.getLength());
    return 0;
  }
  size_t nUnits = 0;
};

void BM_DirParse(benchmark::State& state) {
  const std::string& text = Converted();
  if (Sources().empty()) return state.SkipWithError("time-zone sources not found");
  for (auto _ : state) {
    CountingImport import;
    KtMemoryStream in(text.data(), text.size(), ktstream::kRead);
    import.PushIt(in);
    benchmark::DoNotOptimize(import.nUnits);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DirParse);

// Drops the entries: the import's own cost, without the store.
class DiscardingView final : public ICxContainerUpdater {
 public:
  void updateContainer(const kbu::OUString&, const kbu::OUString&,
                       const CxMappedPropertyList<CxPropertySetUpdate>& updates) override {
    nEntries += updates.Count();
  }
  size_t nEntries = 0;
};

// The first-start import: records built, compared with new objects and sent.
void BM_DirImport(benchmark::State& state) {
  const std::string& text = Converted();
  if (Sources().empty()) return state.SkipWithError("time-zone sources not found");
  for (auto _ : state) {
    DiscardingView view;
    KtMemoryStream in(text.data(), text.size(), ktstream::kRead);
    CxDirImport::ImportStream(in, view, CxDirImportScope::kTimeZonesOnly);
    benchmark::DoNotOptimize(view.nEntries);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DirImport);

void BM_DirLineFloor(benchmark::State& state) {
  const std::string& text = Converted();
  if (Sources().empty()) return state.SkipWithError("time-zone sources not found");
  for (auto _ : state) {
    size_t values = 0;
    for (size_t pos = 0; pos < text.size();) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      values += text.find(':', pos) < end;
      pos = end + 1;
    }
    benchmark::DoNotOptimize(values);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DirLineFloor);

}  // namespace

BENCHMARK_MAIN();
