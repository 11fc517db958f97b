// The byte form of typed values: the value alone in its type's stored form,
// stream version 5690.

#include <mutex>

#include "objectmodel/cxany.h"
#include "objectmodel/propertytype.h"
#include "objectmodel/storedformat.h"
#include "obx/typetraits.h"
#include "tools/memstream.h"

void CxAny::getContent(Sequence<unsigned char>& bytes) const {
  // One process-wide stream for this direction, under its own lock.
  static std::mutex* lock = new std::mutex;
  static KtMemoryStream* stream = new KtMemoryStream(512, 64);
  std::lock_guard guard(*lock);
  stream->ResetError();
  stream->SetVersion(CxStreamVersionCurrent);
  stream->Seek(0);
  pBody->pType->Save(pBody->pValue, *stream);
  const size_t n = static_cast<size_t>(stream->Tell());
  const auto* data = static_cast<const unsigned char*>(stream->GetData());
  if (!stream->good() || !data) {
    bytes = Sequence<unsigned char>();
    return;
  }
  bytes = Sequence<unsigned char>(data, static_cast<int32_t>(n));
}

void CxAny::setContent(const Sequence<unsigned char>& bytes) {
  void* value = Get();
  CxPropertyType* type = pBody->pType;
  KtMemoryStream stream(bytes.getConstArray(), static_cast<size_t>(bytes.getLength()), ktstream::kRead);
  stream.SetVersion(CxStreamVersionCurrent);
  type->Load(value, stream);
  if (!stream.good()) *this = CxAny(type);
}
