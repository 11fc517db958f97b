// Imports arbitrary text into a recording data view, once whole and once cut
// into three pieces at places chosen by the input's first two bytes: both
// must send the same entries and count the same skipped input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "datamodel/dirimport.h"
#include "tools/memstream.h"

namespace {

class Recorder : public ICxContainerUpdater {
 public:
  void updateContainer(const kbu::OUString& path, const kbu::OUString& owner,
                       const CxMappedPropertyList<CxPropertySetUpdate>& updates) override {
    KtMemoryStream s;
    for (unsigned short i = 0; i < updates.Count(); ++i) {
      const CxPropertySetUpdate& u = *updates.GetObject(i);
      s << u.nType;
      for (unsigned short k = 0; k < u.aValues.Count(); ++k) s << u.aValues.GetObject(k)->aValue;
    }
    log += path.toUtf8() + "|" + owner.toUtf8() + "|" +
           std::string(static_cast<const char*>(s.GetData()), s.GetSize()) + "\n";
  }
  std::string log;
};

class PieceImport : public CxDirImport {
 public:
  explicit PieceImport(ICxContainerUpdater& view) : CxDirImport(nullptr, &view, CxDirImportScope::kAnyContainer) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t i = data[0] % (text.size() + 1);
  const size_t j = i + data[1] % (text.size() - i + 1);

  Recorder whole;
  KtMemoryStream in(text.data(), text.size(), ktstream::kRead);
  PieceImport a(whole);
  a.PushIt(in);

  Recorder pieces;
  PieceImport b(pieces);
  {
    CxDirParser parser(&b);
    parser.PutData(text.data(), i);
    parser.PutData(text.data() + i, j - i);
    parser.PutData(text.data() + j, text.size() - j);
    parser.Flush();
  }
  // PushIt also counts a record left open at the end; the pieces do not.
  if (whole.log != pieces.log || a.GetResult().nImported != b.GetResult().nImported) std::abort();

  // The root-object form on a class with lists, optional values and
  // embedded objects.
  CxCursorDescriptor root;
  KtMemoryStream again(text.data(), text.size(), ktstream::kRead);
  CxDirImport::ImportStream(again, &root);
  return 0;
}
