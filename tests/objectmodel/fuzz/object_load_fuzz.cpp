// The object loaders over arbitrary bytes: no crash, no hang, no read out of
// bounds, whatever the bytes say. The first byte chooses the stream version
// and what is read; older class versions go through a format manager whose
// file holds a few older layouts.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "objectmodel/formatmanager.h"
#include "objectmodel/requestvalues.h"
#include "objectmodel/storedformat.h"
#include "tools/memstream.h"

namespace {

void AddLayout(CxFormatManager& fm, const char16_t* cls, uint32_t version,
               std::initializer_list<std::pair<const char16_t*, const char16_t*>> props) {
  CxStoredClassInfo layout;
  layout.aClassName = kbu::OUString(cls);
  layout.nVersion = version;
  layout.aUid = CxFormatManager::MakeKey(layout.aClassName, version);
  for (const auto& [name, type] : props) {
    CxStoredPropertyInfo* p = layout.aProperties.Append();
    p->aPropertyName = kbu::OUString(name);
    p->aTypeName = kbu::OUString(type);
  }
  CxPropertyValueList values;
  layout.GetPropertyValues(values);
  fm.CreateRecord(values);
}

std::string gScratch;  // the format manager's directory, removed at exit

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/cx_object_load_fuzz_XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir) return 0;
  gScratch = dir;
  const std::string path = gScratch + "/layouts.store";
  auto* fm = new CxFormatManager(kbu::OUString::fromUtf8(path));
  AddLayout(*fm, u"CxSortInfo", 1, {{u"PropertyName", u"UString"}, {u"Ascending", u"UINT16"}});
  AddLayout(*fm, u"CxQueryTerm", 1, {{u"Function", u"UString"}, {u"Arguments", u"[]CxQueryTerm"}});
  AddLayout(*fm, u"CxCursorDescriptor", 1, {{u"ContainerType", u"UString"}, {u"Filter", u"[]CxPropertyQuery"}});
  AddLayout(*fm, u"CxPropertyValue", 5, {{u"PropertyName", u"NoSuchType"}});
  std::atexit([] {
    CxFormatManager::DeInitialize();
    std::error_code ignored;
    std::filesystem::remove_all(gScratch, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t select = data[0];
  KtMemoryStream in(data + 1, size - 1, ktstream::kRead);
  in.SetVersion(select & 1 ? CxStreamVersionCurrent : CxStreamVersionOld);
  switch ((select >> 1) % 7) {
    case 0: {
      CxCursorDescriptor o;
      o.LoadDiffs(in);
      break;
    }
    case 1: {
      CxPropertySetQuery o;
      o.Load(in);
      break;
    }
    case 2: {
      CxStoredClassInfo o;
      o.LoadDiffs(in);
      break;
    }
    case 3: {
      CxAny v;
      in >> v;
      break;
    }
    case 4: {
      CxPropertySetUpdate o;
      o.Load(in);
      break;
    }
    case 5: {
      kbu::OUString s;
      CxLoadValue(in, s);
      break;
    }
    default: {
      CxSortInfo o;
      o.LoadDiffs(in);
      CxQueryTerm t;
      t.Load(in);
      break;
    }
  }
  return 0;
}
