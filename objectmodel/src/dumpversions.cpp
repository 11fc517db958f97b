#include <vector>

#include "objectmodel/objectclass.h"
#include "tools/filestream.h"
#include "tools/string.h"
#include "typeregistry.h"

void CxPropertyType::DumpVersions() {
  KtFileStream file(String("versions.txt"), ktstream::kWriteTrunc);
  if (!file.IsOpen()) return;
  // Collected first: initialising a class may register derived types, which
  // the registry walk must not see happen.
  std::vector<CxObjectClassBase*> classes;
  cxreg::ForEachType([&](CxPropertyType* t) {
    if (t->GetKind() == KindObjectClass) classes.push_back(static_cast<CxObjectClassBase*>(t));
  });
  for (CxObjectClassBase* cls : classes) {
    cls->DoInitialize();
    const String line = OUStringToString(cls->GetName(), KBU_TEXTENCODING_SYSTEM) + ": " +
                        String::CreateFromInt64(cls->GetVersion()) + "\r\n";
    file.Write(line.GetBuffer(), line.Len());
  }
}
