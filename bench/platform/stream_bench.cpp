// Typed stream I/O against a plain byte vector, the floor any stream has to
// pay: a record load or save is a run of small typed reads or writes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "tools/memstream.h"

namespace {

constexpr int kValues = 1000;

void BM_VectorAppendU32(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> v;
    // The 1000 values take 4000 bytes, so the vector outgrows this reservation and its regrowth is
    // part of the figure.
    v.reserve(512);
    for (uint32_t i = 0; i < kValues; ++i) {
      uint8_t b[4];
      std::memcpy(b, &i, 4);
      v.insert(v.end(), b, b + 4);
    }
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_VectorAppendU32);

void BM_MemoryStreamWriteU32(benchmark::State& state) {
  // The argument is 0 or 1024, both within uint16_t; a larger one must stay below 65536.
  const auto bufferSize = static_cast<uint16_t>(state.range(0));
  for (auto _ : state) {
    KtMemoryStream s(512, 64);
    s.SetBufferSize(bufferSize);
    for (uint32_t i = 0; i < kValues; ++i) s << i;
    benchmark::DoNotOptimize(s.GetData());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_MemoryStreamWriteU32)->Arg(0)->Arg(1024);

void BM_MemoryStreamReadU32(benchmark::State& state) {
  // Exactly 4000 bytes, so the loop's 1000 reads of four bytes use up the data without passing its
  // end.
  std::vector<uint8_t> data(kValues * 4, 1);
  const auto bufferSize = static_cast<uint16_t>(state.range(0));
  for (auto _ : state) {
    // A new stream on each pass starts again at the front of data, so its construction is timed
    // too.
    KtMemoryStream s(data.data(), data.size(), ktstream::kRead);
    s.SetBufferSize(bufferSize);
    uint32_t v = 0, sum = 0;
    for (int i = 0; i < kValues; ++i) {
      s >> v;
      // The sum passes 32 bits and wraps, which is well defined for unsigned values; it only keeps
      // the reads from being optimized away.
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_MemoryStreamReadU32)->Arg(0)->Arg(1024);

void BM_ScrambledWrite(benchmark::State& state) {
  std::vector<uint8_t> data(4096, 'a');
  for (auto _ : state) {
    KtMemoryStream s(512, 64);
    // The key is set before the write so that it applies to all 4096 bytes.
    s.SetKey("abcde");
    s.Write(data.data(), data.size());
    benchmark::DoNotOptimize(s.GetData());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ScrambledWrite);

}  // namespace

BENCHMARK_MAIN();
