// Compiles arbitrary resource text; whatever compiles is walked through the
// reading interface with embedded ids taken from the content itself.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "tools/resmgr.h"
#include "tools/string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<ResMgr> m(ResMgr::CreateFromText(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (!m) return 0;
  // Tries each id below 2000, then strides of 997 to keep one input cheap. The counter is 32 bits
  // wide because a uint16_t would wrap and never reach 65536.
  for (uint32_t id = 0; id < 65536; id += id < 2000 ? 1 : 997) {
    if (!m->IsAvailable(ResId(static_cast<uint16_t>(id)))) continue;
    (void)String(ResId(static_cast<uint16_t>(id), m.get()));
    // Opens the resource that the steps below walk; the PopContext after the inner loop belongs to
    // it.
    m->GetResource(ResId(static_cast<uint16_t>(id), m.get()));
    for (int step = 0; step < 64; ++step) {
      const void* p = m->GetClass();
      if (m->GetResource(ResId(p, m.get()))) {
        (void)m->ReadShort();
        (void)m->ReadWString();
      }
      m->PopContext();
      uint16_t w = m->ReadShort();
      if (w & 1) (void)m->ReadWString();
      // The length comes from the content, so the mask limits the advance to 0..63.
      m->Increment(ResMgr::GetShort(static_cast<const char*>(p) + RSHEADER_LENGTH_OFFSET) & 0x3F);
    }
    m->PopContext();
  }
  return 0;
}
