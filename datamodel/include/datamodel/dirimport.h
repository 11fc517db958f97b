// The directory import: records in directory-format text (content lines
// grouped between "begin" and "end" lines, see datamodel/dirparser.h) become
// objects of the registered object classes and are stored through a data
// view, or fill one given object.
//
// Records: "Begin:<Type>" at the outer level opens a record of the class
// "Cx" + <Type> without its last character ("TimeZones" gives CxTimeZone),
// bound for the container path "Client.Rights." + <Type>; the parameters
// "user" (the owner) and "update" (a modification instead of an insertion)
// may follow the name. Inside, "Begin:<Property>" opens the embedded object,
// a new optional value or a new list element of that property, "End" closes
// the innermost block, and every other line sets the named property of the
// innermost open object, converted by its type ("UString", "UINT16", "BOOL",
// "DateTime", "Time", "CxDuration"; other types are not read). A name with a
// "[xx]" tag is read only when xx is the application's language code.
//
// When its outer "End" arrives a record is sent as one change entry: an
// insertion (Type 2, empty "Uid", the values that differ from a new object)
// or, with "update", a modification (Type 3, all values, the record's own
// "Uid" as the entry's "Uid").
//
// Malformed input never stops the import: a record whose class is unknown,
// that names a property its class lacks, opens a block on a property that
// holds no object, carries a "user" parameter without a value, or contains a
// line without ":" is skipped whole and counted; so is a record still open
// at the end of the text, and a line outside every record (an "End" without
// "Begin" included). Values that do not convert leave the property as it was
// (an optional value or list element is then not created).
//
// Scope: the import at first start runs with the internal administrator
// login, so there it accepts only "TimeZones" records without a "user"
// parameter (CxDirImportScope::kTimeZonesOnly): the text cannot choose
// another class, container or owner. Other records are skipped and counted.
//
// Input is read in blocks of 8,192 bytes and parsed as it arrives; the
// import holds at most the record being built and the current line.
//
// Thread safety: an import runs in one thread; concurrent imports share
// nothing but the read-only class registry.
#pragma once

#include <cstdint>
#include <vector>

#include "datamodel/dirparser.h"
#include "kbu/oustring.h"
#include "objectmodel/objectclass.h"
#include "objectmodel/requestvalues.h"
#include "tools/datetime.h"
#include "tools/stream.h"

// The part of a data view that the directory import writes through; the data
// view implements it and hands itself to ImportStream.
class ICxContainerUpdater {
 public:
  // Applies `updates` to the container `containerPath` of `ownerUid` (empty
  // for shared containers).
  virtual void updateContainer(const kbu::OUString& containerPath, const kbu::OUString& ownerUid,
                               const CxMappedPropertyList<CxPropertySetUpdate>& updates) = 0;

 protected:
  ~ICxContainerUpdater() = default;
};

enum class CxDirImportScope : uint8_t {
  kTimeZonesOnly,  // the first-start import: "TimeZones" records, no owner
  kAnyContainer,   // any record class, container and owner the text names
};

struct CxDirImportResult {
  uint32_t nImported = 0;  // records sent (or, into an object, blocks closed)
  uint32_t nSkipped = 0;   // malformed or refused records and stray lines
};

// The property-less class that can serve as the root object of an import
// into an object.
class CxCalendar : public CxObject {
  CX_OBJECT_CLASS(CxCalendar, CxObject)
};

class CxDirImport {
 public:
  // Imports every record of `stream` into containers of `view`.
  static CxDirImportResult ImportStream(KtStream& stream, ICxContainerUpdater& view,
                                        CxDirImportScope scope = CxDirImportScope::kTimeZonesOnly);
  // Fills `root` (not owned, never deleted) from the records of `stream`:
  // each outer block opens the root itself. An outer block stops filling at
  // its first malformed line and then counts as skipped.
  static CxDirImportResult ImportStream(KtStream& stream, CxObject* root);

  virtual ~CxDirImport();
  CxDirImport(const CxDirImport&) = delete;
  CxDirImport& operator=(const CxDirImport&) = delete;

  // Reads the stream to its end in blocks and parses it.
  void PushIt(KtStream& stream);

  // One value of the current line: `mark` 0 after ";", 1 after "," or at the
  // end of the line. Answers 0.
  virtual int NewPropertyValue(const kbu::OUString& name, const CxDirImportParameterList& parameters,
                               const kbu::OUString& value, unsigned char mark);
  // A non-empty line that ended before its ":".
  virtual void MalformedLine();

  // "YYYYMMDD": 0 and the date, or nonzero with `date` unchanged. Fields are
  // not range-checked (the platform Date keeps day and month up to 99).
  static int ReadDate(Date& date, const kbu::OUString& text);
  // "HHMMSS", "HHMMSSZ" or "HHMMSS" followed by "+HHMM" or "-HHMM" (local
  // time ahead of or behind UTC): 0 and the UTC time of day (wrapped into
  // one day), or nonzero with `time` unchanged.
  static int ReadTime(Time& time, const kbu::OUString& text);

  // The application's two-character language code, looked up once.
  static const kbu::OUString& GetLanguageCode();

  CxDirImportResult GetResult() const { return aResult; }

 protected:
  // An import into `root` when it is given, otherwise into `view`.
  CxDirImport(CxObject* root, ICxContainerUpdater* view, CxDirImportScope scope);

 private:
  // One open block: the object it fills (null inside a skipped record) and
  // its class.
  struct Open {
    CxObject* pObject;
    CxObjectClassBase* pClass;
  };

  void Begin(const CxDirImportParameterList& parameters, const kbu::OUString& value);
  void BeginRecord(const CxDirImportParameterList& parameters, const kbu::OUString& value);
  void End();
  void SetValue(const kbu::OUString& name, const kbu::OUString& value);
  void SendRecord();
  void DropRecord();
  void Malformed();

  std::vector<Open> aStack;
  CxObject* pRoot;
  CxObject* pRecord = nullptr;  // owned: the record being built (data-view import)
  CxObjectClassBase* pRecordClass = nullptr;
  kbu::OUString aOwner;
  kbu::OUString aContainerPath;
  ICxContainerUpdater* pView;
  CxDirImportScope eScope;
  uint64_t nDepth = 0;  // open blocks, skipped ones included; wide enough never to wrap
  bool bUpdate = false;
  bool bMalformed = false;  // the open record is skipped at its end
  CxDirImportResult aResult;
};
