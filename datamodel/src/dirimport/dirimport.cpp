/*
 * Builds calendar objects from the nested begin/end blocks and named values that CxDirParser
 * reports while PushIt feeds it a stream. A value is written straight into the object on top of
 * aStack, and an inner block pushes a member of that object. When the outermost block closes, End
 * hands the record to pView; with a root object there is nothing to send, since the root itself
 * was filled. nDepth goes on counting blocks in a malformed record, where aStack no longer follows
 * it.
 */
#include "datamodel/dirimport.h"

#include "datamodel/timezone.h"
#include "dirimport/dirvalues.h"
#include "objectmodel/listtypes.h"
#include "tools/resmgr.h"

CxObjectClass<CxCalendar> CxCalendar::aClass(kbu::OUString(u"CxCalendar"), 0);

void CxCalendar::InitClass(CxObjectClassBase*) {}

namespace {

constexpr size_t kBlockBytes = 8192;
// Deeper blocks make their record malformed (the depth itself is still
// followed, so the record's end is found).
constexpr uint64_t kMaxDepth = 65535;

CxObjectClassBase* AsObjectClass(CxPropertyType* type) { return dynamic_cast<CxObjectClassBase*>(type); }

// Create, Delete and GetPtr work on value pointers, while the stack and pRecord hold CxObject
// pointers, so the class has to convert between the two.
void* ValueOf(CxObjectClassBase* cls, CxObject* object) { return cls->ValueFromObject(object); }

// A value of `type` made from `text` by `convert`, then handed to `use`;
// nothing happens when the text does not convert.
template <class Use>
void WithConverted(CxPropertyType* type, const kbu::OUString& text, Use use) {
  void* value = nullptr;
  type->Create(nullptr, value);
  if (cxdir::ConvertText(type, text, value)) use(value);
  // The value is gone after this, so `use` must not keep the pointer.
  type->Delete(value);
}

}  // namespace

// A root object takes precedence over a view: pView is then null, and the other methods test that
// to tell the two modes apart.
CxDirImport::CxDirImport(CxObject* root, ICxContainerUpdater* view, CxDirImportScope scope)
    : pRoot(root), pView(root ? nullptr : view), eScope(scope) {}

CxDirImport::~CxDirImport() { DropRecord(); }

CxDirImportResult CxDirImport::ImportStream(KtStream& stream, ICxContainerUpdater& view, CxDirImportScope scope) {
  CxDirImport import(nullptr, &view, scope);
  import.PushIt(stream);
  return import.GetResult();
}

CxDirImportResult CxDirImport::ImportStream(KtStream& stream, CxObject* root) {
  if (!root) return {};
  CxDirImport import(root, nullptr, CxDirImportScope::kAnyContainer);
  import.PushIt(stream);
  return import.GetResult();
}

const kbu::OUString& CxDirImport::GetLanguageCode() {
  // Every resource manager of the platform reads the texts of one language,
  // whether or not an application object exists.
  static const kbu::OUString code = kbu::OUString::createFromAscii(ResMgr::GetLanguageCode());
  return code;
}

int CxDirImport::ReadDate(Date& date, const kbu::OUString& text) { return cxdir::ReadDate(date, text); }

int CxDirImport::ReadTime(Time& time, const kbu::OUString& text) {
  int32_t seconds = 0;
  if (cxdir::ReadTimeSeconds(seconds, text) != 0) return 1;
  time = cxdir::TimeOfDay(seconds);
  return 0;
}

void CxDirImport::PushIt(KtStream& stream) {
  {
    CxDirParser parser(this);
    char block[kBlockBytes];
    for (size_t n; (n = stream.Read(block, sizeof block)) > 0;) parser.PutData(block, n);
    // Flush can still deliver the last line, perhaps the closing "end", so it has to run before
    // the check for an open record.
    parser.Flush();
  }
  if (nDepth > 0) {  // a record still open at the end of the text
    ++aResult.nSkipped;
    DropRecord();
    aStack.clear();
    nDepth = 0;
    bMalformed = false;
  }
}

// The parser gives mark 1 to a value ended by a comma or line break and 0 to one ended by a
// semicolon, so only the former opens or closes a block.
int CxDirImport::NewPropertyValue(const kbu::OUString& name, const CxDirImportParameterList& parameters,
                                  const kbu::OUString& value, unsigned char mark) {
  if (mark == 1 && name.equalsIgnoreCaseAscii("begin")) {
    Begin(parameters, value);
  } else if (mark == 1 && name.equalsIgnoreCaseAscii("end")) {
    End();
  } else if (nDepth == 0) {
    ++aResult.nSkipped;  // a value outside every record
  } else if (!bMalformed) {
    SetValue(name, value);
  }
  return 0;
}

void CxDirImport::MalformedLine() {
  if (nDepth == 0) {
    ++aResult.nSkipped;
  } else {
    Malformed();
  }
}

// The flag holds until the outermost block ends. Until then values are ignored and Begin and End
// only count depth, so a record with several bad lines adds just one to nSkipped.
void CxDirImport::Malformed() { bMalformed = true; }

void CxDirImport::Begin(const CxDirImportParameterList& parameters, const kbu::OUString& value) {
  if (nDepth == 0) {
    BeginRecord(parameters, value);
    return;
  }
  // Counted before any check, so that the matching "end" balances a rejected block too.
  ++nDepth;
  if (bMalformed) return;
  if (nDepth > kMaxDepth) return Malformed();

  // While bMalformed is false, aStack has one entry per open block, so there is a top entry here.
  const Open& top = aStack.back();
  CxObjectPropertyAccessor* accessor = top.pClass->GetAccessor(top.pClass->GetAccessorPos(value));
  if (!accessor) return Malformed();
  CxPropertyType* type = accessor->GetType();
  void* member = accessor->GetPtr(ValueOf(top.pClass, top.pObject));

  CxObjectClassBase* cls = nullptr;
  void* opened = nullptr;
  switch (type->GetKind()) {
    case CxPropertyType::KindObjectClass:
    case CxPropertyType::KindRuntimeClass:
      cls = AsObjectClass(type);
      opened = member;
      break;
    case CxPropertyType::KindOptional: {
      auto* optional = static_cast<CxMaybeVoidTypeBase*>(type);
      cls = AsObjectClass(optional->GetElementType());
      if (!cls) break;
      void* fresh = nullptr;
      cls->Create(nullptr, fresh);
      optional->SetElement(fresh, member);
      cls->Delete(fresh);
      // Read back from the member after `fresh` is deleted, so that the stack points at the
      // member's own element and not at the temporary.
      opened = CxMaybeVoidTypeBase::GetElement(member);
      break;
    }
    case CxPropertyType::KindList: {
      auto* list = static_cast<CxList*>(member);
      cls = AsObjectClass(list->GetElementType());
      // Each block appends a new element, so repeated blocks of one name build up the list in text
      // order.
      if (cls) opened = list->CreateObject_void(list->Count());
      break;
    }
    default:
      break;
  }
  // Reached by a block named after a member that holds no object, such as a plain string or a list
  // of strings.
  if (!cls || !opened) return Malformed();
  aStack.push_back({cls->ObjectFromValue(opened), cls});
}

void CxDirImport::BeginRecord(const CxDirImportParameterList& parameters, const kbu::OUString& value) {
  nDepth = 1;
  bMalformed = false;
  aOwner = kbu::OUString();
  // With a root object the block's name and parameters are not looked at; whatever the outermost
  // block is called, it fills pRoot.
  if (!pView) {
    aStack.push_back({pRoot, &pRoot->GetClass()});
    return;
  }

  // From the last parameter to the first, so that the first one decides.
  bUpdate = false;
  bool ownerNamed = false;
  bool ownerMissing = false;
  for (uint16_t i = parameters.Count(); i-- > 0;) {
    const CxDirImportParameter& p = *parameters.GetObject(i);
    if (p.aName.equalsIgnoreCaseAscii("update")) {
      bUpdate = !p.aValues.empty() && p.aValues.front().equalsIgnoreCaseAscii("true");
    } else if (p.aName.equalsIgnoreCaseAscii("user")) {
      // A "user" parameter without a value rejects the record below, whereas leaving the parameter
      // out just leaves aOwner empty.
      ownerNamed = true;
      ownerMissing = p.aValues.empty();
      aOwner = ownerMissing ? kbu::OUString() : p.aValues.front();
    }
  }
  if (eScope == CxDirImportScope::kTimeZonesOnly && (!value.equalsAscii("TimeZones") || ownerNamed)) {
    return Malformed();
  }
  if (ownerMissing || value.isEmpty()) return Malformed();

  // At first start the class is fixed; otherwise the text names it.
  CxObjectClassBase* cls = &CxTimeZone::StaticGetClass();
  if (eScope != CxDirImportScope::kTimeZonesOnly) {
    // The record name is a plural: its last character is cut and "Cx" put in front, so "Events"
    // gives "CxEvent". The name is known not to be empty here, which keeps the length from going
    // negative.
    const kbu::OUString className = kbu::OUString(u"Cx") + value.copy(0, value.getLength() - 1);
    cls = AsObjectClass(CxPropertyType::GetPropertyType(className));
    if (!cls) return Malformed();
  }
  void* record = nullptr;
  cls->Create(nullptr, record);
  // Set as soon as the record exists, so that DropRecord can free it however the import ends.
  pRecordClass = cls;
  pRecord = cls->ObjectFromValue(record);
  aContainerPath = kbu::OUString(u"Client.Rights.") + value;
  aStack.push_back({pRecord, cls});
}

void CxDirImport::End() {
  if (nDepth == 0) {
    ++aResult.nSkipped;  // an "End" without "Begin"
    return;
  }
  // A malformed record may have fewer stack entries than open blocks, or none, so the stack is
  // left alone and cleared as a whole at the end.
  if (!bMalformed) aStack.pop_back();
  if (--nDepth > 0) return;

  if (bMalformed) {
    ++aResult.nSkipped;
  } else {
    if (pView) SendRecord();
    ++aResult.nImported;
  }
  DropRecord();
  aStack.clear();
  bMalformed = false;
}

void CxDirImport::SetValue(const kbu::OUString& name, const kbu::OUString& value) {
  kbu::OUString property = name;
  const int32_t bracket = name.indexOf(u'[');
  // A name may carry a language code in brackets. Values for other languages are passed over
  // without making the record malformed.
  if (bracket >= 0) {
    if (!name.copy(bracket + 1, 2).equals(GetLanguageCode())) return;
    property = name.copy(0, bracket);
  }

  const Open& top = aStack.back();
  CxObjectPropertyAccessor* accessor = top.pClass->GetAccessor(top.pClass->GetAccessorPos(property));
  // An unknown property spoils the whole record, while a known one whose text does not convert
  // just keeps its present value.
  if (!accessor) return Malformed();
  CxPropertyType* type = accessor->GetType();
  void* member = accessor->GetPtr(ValueOf(top.pClass, top.pObject));

  switch (type->GetKind()) {
    case CxPropertyType::KindOptional: {
      auto* optional = static_cast<CxMaybeVoidTypeBase*>(type);
      WithConverted(optional->GetElementType(), value, [&](void* v) { optional->SetElement(v, member); });
      break;
    }
    case CxPropertyType::KindList: {
      auto* list = static_cast<CxList*>(member);
      // The parser passes the parts of "a,b" one at a time, so each becomes an element of its own.
      WithConverted(list->GetElementType(), value, [&](void* v) { list->CreateObject_void(list->Count(), v); });
      break;
    }
    default:
      cxdir::ConvertText(type, value, member);
  }
}

void CxDirImport::SendRecord() {
  CxMappedPropertyList<CxPropertySetUpdate> updates;
  CxPropertySetUpdate* entry = updates.Append();
  // An update lists the record's values directly. Otherwise they are applied to a fresh object of
  // the same class, and SetPropertyValues is given the entry's list to work with.
  if (bUpdate) {
    entry->nType = 3;
    pRecord->GetPropertyValues(entry->aValues);
    // The data view finds the record to modify by the entry's uid.
    CxAny uid;
    pRecord->GetPropertyValue(kbu::OUString(u"Uid"), uid);
    if (uid.GetType() == UString_GetPropertyType()) entry->aUid = *static_cast<const kbu::OUString*>(uid.GetValue());
  } else {
    entry->nType = 2;
    CxPropertyValueList values;
    pRecord->GetPropertyValues(values);
    void* fresh = nullptr;
    pRecordClass->Create(nullptr, fresh);
    pRecordClass->ObjectFromValue(fresh)->SetPropertyValues(values, &entry->aValues);
    pRecordClass->Delete(fresh);
  }
  pView->updateContainer(aContainerPath, aOwner, updates);
}

void CxDirImport::DropRecord() {
  // pRecord stays null when a root object is filled, so the caller's root is never deleted here,
  // and a second call does nothing.
  if (!pRecord) return;
  pRecordClass->Delete(ValueOf(pRecordClass, pRecord));
  pRecord = nullptr;
  pRecordClass = nullptr;
}
