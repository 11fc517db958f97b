// The full and difference forms of objects and the scrambled form of
// protected properties.

#include <memory>
#include <mutex>

#include "objectmodel/basictypes.h"
#include "objectmodel/formatmanager.h"
#include "objectmodel/objectclass.h"
#include "objectmodel/storedformat.h"
#include "loadnesting.h"
#include "storedlayouts.h"
#include "tools/memstream.h"
#include "tools/stream.h"

namespace {

struct StoreKey {
  std::mutex aLock;  // guards aKey
  std::string aKey = CxDefaultStoreKey;
};
StoreKey& TheStoreKey() {
  static StoreKey* k = new StoreKey;
  return *k;
}

// Values of accessors [0, count) from the highest index down, skipping those
// not stored; stops at the first failure.
void LoadValues(CxObjectClassBase& cls, void* value, unsigned short count, KtStream& stream) {
  for (unsigned short i = count; i-- > 0 && stream.good();) {
    const CxObjectPropertyAccessor* acc = cls.GetAccessor(i);
    if (acc->GetFlags() & CxAccessorNotStored) continue;
    acc->Load(acc->GetPtr(value), stream);
  }
}

// The full form after the version words, into an instance of `cls`.
void LoadFullBody(CxObjectClassBase& cls, void* value, KtStream& stream) {
  uint16_t count = 0;
  stream >> count;
  if (!stream.good()) return;
  if (count != cls.GetStoredCount()) {
    CxSetStreamCorrupt(stream);
    return;
  }
  LoadValues(cls, value, count, stream);
}

// The difference entries after the version words, into an instance of `cls`.
void LoadDiffBody(CxObjectClassBase& cls, void* value, KtStream& stream) {
  for (;;) {
    uint16_t index = CxDiffEnd;
    stream >> index;
    if (!stream.good() || index == CxDiffEnd) return;
    const CxObjectPropertyAccessor* acc = cls.GetAccessor(index);
    if (!acc) {
      CxSetStreamCorrupt(stream);
      return;
    }
    acc->Load(acc->GetPtr(value), stream);
  }
}

// Reads an object stored under an older `version` through the class rebuilt
// from that version's layout, then converts it into `object`.
void LoadOlder(CxObject& object, uint32_t version, KtStream& stream,
               void (*body)(CxObjectClassBase&, void*, KtStream&)) {
  CxObjectClassBase* older = CxFindStoredClass(object.GetClass(), version);
  if (!older) {
    CxSetStreamCorrupt(stream);
    return;
  }
  void* temp = nullptr;
  older->Create(nullptr, temp);
  if (!temp) {
    CxSetStreamCorrupt(stream);
    return;
  }
  body(*older, temp, stream);
  if (stream.good()) object.ConvertFromOlderVersion(*older->ObjectFromValue(temp));
  older->Delete(temp);
}

}  // namespace

void CxSetStreamCorrupt(KtStream& stream) { stream.SetError(ktlb::kErrCorrupt); }

namespace {
thread_local int tLoadNesting = 0;
thread_local unsigned long tEmptyEntries = 0;  // made by the outermost load so far
}  // namespace

CxLoadNesting::CxLoadNesting(KtStream& stream) : rStream(stream) {
  if (tLoadNesting == 0) tEmptyEntries = 0;
  if (++tLoadNesting > kMaxDepth) CxSetStreamCorrupt(rStream);
}

bool CxLoadNesting::TakeEmptyEntries(unsigned long n) {
  if (n > kMaxEmptyEntries - tEmptyEntries) {
    CxSetStreamCorrupt(rStream);
    return false;
  }
  tEmptyEntries += n;
  return true;
}

CxLoadNesting::~CxLoadNesting() { --tLoadNesting; }

bool CxLoadNesting::ok() const { return rStream.good(); }

void CxSetStoreKey(const std::string& key) {
  StoreKey& k = TheStoreKey();
  std::lock_guard lock(k.aLock);
  k.aKey = key;
}

std::string CxGetStoreKey() {
  StoreKey& k = TheStoreKey();
  std::lock_guard lock(k.aLock);
  return k.aKey;
}

void CxObjectPropertyAccessor::Save(const void* propertyValue, KtStream& stream) const {
  if (!(nFlags & CxAccessorScrambled)) {
    pType->Save(propertyValue, stream);
    return;
  }
  // A memory stream of its own (a value may nest another scrambled one).
  KtMemoryStream memory(512, 64);
  memory.SetVersion(stream.GetVersion());
  memory.SetKey(CxGetStoreKey());
  memory.Seek(0);
  pType->Save(propertyValue, memory);
  const uint64_t n = memory.Tell();
  memory.Flush();
  if (!memory.good()) {
    stream.SetError(memory.GetError());
    return;
  }
  stream << static_cast<uint32_t>(n);
  stream.Write(memory.GetData(), static_cast<size_t>(n));
}

void CxObjectPropertyAccessor::Load(void* propertyValue, KtStream& stream) const {
  if (!(nFlags & CxAccessorScrambled)) {
    pType->Load(propertyValue, stream);
    return;
  }
  uint32_t n = 0;
  stream >> n;
  if (!stream.good()) return;
  // Read in pieces so that a corrupt count cannot ask for more memory than
  // the data holds.
  std::vector<uint8_t> bytes;
  uint8_t piece[4096];
  while (bytes.size() < n) {
    const size_t want = std::min<size_t>(sizeof piece, n - bytes.size());
    const size_t got = stream.Read(piece, want);
    bytes.insert(bytes.end(), piece, piece + got);
    if (got < want) {
      stream.SetError(ktlb::kErrEndOfData);
      return;
    }
  }
  KtMemoryStream memory(bytes.data(), bytes.size(), ktstream::kRead);
  memory.SetBufferSize(64);
  memory.SetVersion(stream.GetVersion());
  memory.SetKey(CxGetStoreKey());
  memory.Seek(0);
  pType->Load(propertyValue, memory);
  if (!memory.good()) CxSetStreamCorrupt(stream);
}

void CxObject::SaveVersion(KtStream& stream, uint32_t version) const {
  stream << (version | CxVersionMark) << CxFormatUnicode;
}

uint32_t CxObject::LoadVersion(KtStream& stream) {
  uint32_t word = 0;
  stream >> word;
  uint32_t format = 0;
  if (word & CxVersionMark) stream >> format;
  if (format == 0)
    stream.SetVersion(CxStreamVersionOld);
  else if (format == CxFormatUnicode)
    stream.SetVersion(CxStreamVersionCurrent);
  return word & ~CxVersionMark;
}

void CxObject::Save(KtStream& stream) const {
  CxObjectClassBase& cls = GetClass();
  if (KtErrCode e = cls.RegisterFormat()) {
    stream.SetError(e);
    return;
  }
  SaveVersion(stream, cls.GetVersion());
  stream << cls.GetStoredCount();
  const void* value = Value();
  for (unsigned short i = cls.GetAccessorCount(); i-- > 0 && stream.good();) {
    const CxObjectPropertyAccessor* acc = cls.GetAccessor(i);
    if (!(acc->GetFlags() & CxAccessorNotStored)) acc->Save(acc->GetPtr(value), stream);
  }
}

void CxObject::Load(KtStream& stream) {
  const CxLoadNesting nesting(stream);
  if (!nesting.ok()) return;
  CxObjectClassBase& cls = GetClass();
  const uint32_t version = LoadVersion(stream);
  if (!stream.good()) return;
  if (version == cls.GetVersion())
    LoadFullBody(cls, Value(), stream);
  else
    LoadOlder(*this, version, stream, LoadFullBody);
}

void CxObject::SaveDiffs(const CxObject& base, KtStream& stream) const {
  CxObjectClassBase& cls = GetClass();
  stream.SetVersion(CxStreamVersionCurrent);
  if (KtErrCode e = cls.RegisterFormat()) {
    stream.SetError(e);
    return;
  }
  SaveVersion(stream, cls.GetVersion());
  if (&base.GetClass() != &cls) {
    // Nothing to compare with: the end mark alone would lose every value.
    CxSetStreamCorrupt(stream);
    return;
  }
  const void* value = Value();
  const void* baseValue = base.Value();
  for (unsigned short i = cls.GetAccessorCount(); i-- > 0 && stream.good();) {
    const CxObjectPropertyAccessor* acc = cls.GetAccessor(i);
    if (acc->GetFlags() & CxAccessorNotStored) continue;
    if (acc->GetType()->Equals(acc->GetPtr(value), acc->GetPtr(baseValue))) continue;
    stream << i;
    acc->Save(acc->GetPtr(value), stream);
  }
  stream << CxDiffEnd;
}

void CxObject::LoadDiffs(KtStream& stream) {
  const CxLoadNesting nesting(stream);
  if (!nesting.ok()) return;
  CxObjectClassBase& cls = GetClass();
  const uint32_t version = LoadVersion(stream);
  if (!stream.good()) return;
  if (version == cls.GetVersion())
    LoadDiffBody(cls, Value(), stream);
  else
    LoadOlder(*this, version, stream, LoadDiffBody);
}

void CxObjectClassBase::Save(const void* value, KtStream& stream) {
  stream.SetVersion(CxStreamVersionCurrent);
  ObjectFromValue(const_cast<void*>(value))->Save(stream);
}

void CxObjectClassBase::Load(void* value, KtStream& stream) { ObjectFromValue(value)->Load(stream); }

KtErrCode CxObjectClassBase::RegisterFormat() {
  // Registered with each format manager once: a save while none exists does
  // not count, and a later format manager (a new store file) gets the layout
  // too.
  const uint64_t generation = CxStoredLayoutGeneration();
  if (!generation || nRegisteredWith.load(std::memory_order_acquire) == generation) return ktlb::kOk;
  bool recorded = false;
  const KtErrCode e = CxRecordStoredLayout(*this, recorded);
  if (recorded) nRegisteredWith.store(generation, std::memory_order_release);
  return e;
}

void CxObject::CompatibleLoadProperty(const CxStoredPropertyInfo& info, KtStream& stream) {
  CxObjectClassBase& cls = GetClass();
  const CxObjectPropertyAccessor* acc = cls.GetAccessor(cls.GetAccessorPos(info.aPropertyName));
  if (acc && acc->GetType()->GetName() == info.aTypeName) {
    // Read with the flags it was stored with.
    const CxObjectPropertyAccessor stored(acc->GetName(), acc->GetMemberPos(), acc->GetType(), info.nFlags);
    stored.Load(acc->GetPtr(Value()), stream);
    return;
  }
  CxPropertyType* type = CxPropertyType::GetPropertyType(info.aTypeName);
  if (!type) {
    // The value cannot be sized: nothing after it can be read.
    CxSetStreamCorrupt(stream);
    return;
  }
  CxAny temp(type);
  const CxObjectPropertyAccessor stored(info.aPropertyName, 0, type, info.nFlags);
  stored.Load(temp.Get(), stream);
}
