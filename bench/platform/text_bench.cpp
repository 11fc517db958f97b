// Text layer hot paths beside a peer: UTF-8 decoding against ICU's converter,
// locale comparison against a plain byte comparison.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <string>

#include "kbu/textcvt.h"
#include "tools/intl.h"

namespace {

// Each repeat is 34 bytes and mixes UTF-8 sequences of one, two, three and four bytes, so a
// decoder cannot stay on its ASCII path. The 200 repeats make 6800 bytes.
std::string sampleText() {
  std::string s;
  for (int i = 0; i < 200; ++i) s += "Team meeting in K\xC3\xB6ln \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 ";
  return s;
}

void BM_DecodeUtf8(benchmark::State& state) {
  std::string text = sampleText();
  for (auto _ : state) benchmark::DoNotOptimize(kbu::convertToUnicode(text.data(), text.size(), 9));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeUtf8);

void BM_DecodeUtf8Icu(benchmark::State& state) {
  std::string text = sampleText();
  UErrorCode err = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("UTF-8", &err);
  // UTF-16 never needs more units than UTF-8 needs bytes, so this always fits; the extra units
  // leave room for the terminator.
  std::u16string out(text.size() + 4, u'\0');
  for (auto _ : state) {
    // ICU functions return at once when the code passed in is already a failure, so it is cleared
    // for each pass.
    err = U_ZERO_ERROR;
    benchmark::DoNotOptimize(ucnv_toUChars(cnv, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                           static_cast<int32_t>(text.size()), &err));
  }
  ucnv_close(cnv);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeUtf8Icu);

void BM_LocaleCompare(benchmark::State& state) {
  International intl;
  // The strings differ only in the case of two letters, the first being the very first character.
  // A byte comparison can be decided there, while one that ignores case has to go on to the end.
  String a("Quarterly planning meeting"), b("quarterly planning Meeting");
  uint16_t flags = static_cast<uint16_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(intl.Compare(a, b, flags));
}
BENCHMARK(BM_LocaleCompare)->Arg(0)->Arg(INTN_COMPARE_IGNORECASE);

void BM_ByteCompare(benchmark::State& state) {
  String a("Quarterly planning meeting"), b("quarterly planning Meeting");
  for (auto _ : state) benchmark::DoNotOptimize(a.CompareTo(b));
}
BENCHMARK(BM_ByteCompare);

}  // namespace

BENCHMARK_MAIN();
