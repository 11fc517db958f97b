// The request value classes of the query protocol: property names and
// descriptions, conditions, query terms, whole queries, name/value pairs,
// result and change rows, sort keys and cursor descriptions, with their
// lists.
//
// Each is an object class; its properties, in the order InitClass adds them,
// are its accessor order and its stored order. Members that are not
// properties (the handle of CxPropertyName) are copied with the object but
// not stored.
//
// Thread safety: none; these are values owned by their creators.
#pragma once

#include <cstdint>

#include "kbu/oustring.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/cxany.h"
#include "objectmodel/cxlist.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/objectclass.h"
#include "obx/beans.h"

// A property name with the accessor index it was translated to.
class CxPropertyName : public CxObject {
  CX_OBJECT_CLASS(CxPropertyName, CxObject)
  CxPropertyName() = default;
  explicit CxPropertyName(const kbu::OUString& name) : aPropertyName(name) {}

  // The index of the name in the class a list was translated for;
  // CxNoPosition until translated. Not a property.
  unsigned short nHandle = CxNoPosition;
  kbu::OUString aPropertyName;  // "PropertyName"
};

// One row of a class description.
class CxPropertyInfo : public CxObject {
  CX_OBJECT_CLASS(CxPropertyInfo, CxObject)
  kbu::OUString aPropertyName;  // "PropertyName"
  kbu::OUString aType;          // "Type": a type name
  unsigned short nFlags = 0;    // "Flags"
  CxAny aDefault;               // "Default"
};

// One condition: property, operator word, argument.
class CxPropertyQuery : public CxPropertyName {
  CX_OBJECT_CLASS(CxPropertyQuery, CxPropertyName)
  unsigned short nOperator = 0;  // "Operator" (see conditions.h)
  CxAny aValue;                  // "Value": the argument
};

// A node of a compiled query term.
class CxQueryTerm : public CxObject {
  CX_OBJECT_CLASS(CxQueryTerm, CxObject)
  kbu::OUString aFunction;                 // "Function"; empty means no term
  CxPropertyList<CxQueryTerm> aArguments;  // "Arguments"
  CxAny aValue;                            // "Value"
};

// A name/value pair.
class CxPropertyValue : public CxPropertyName {
  CX_OBJECT_CLASS(CxPropertyValue, CxPropertyName)
  CxPropertyValue() = default;
  CxPropertyValue(const kbu::OUString& name, const CxAny& value) : CxPropertyName(name), aValue(value) {}
  CxAny aValue;  // "Value"
};

class CxPropertyNameList : public CxMappedPropertyList<CxPropertyName> {
 public:
  // Whether an entry has exactly this name.
  bool HasProperty(const kbu::OUString& name) const;
};

class CxPropertyValueList : public CxMappedPropertyList<CxPropertyValue> {
 public:
  // Appends an untranslated entry whose value shares `value`.
  void AddValue(const kbu::OUString& name, const CxAny& value);
  // Deletes the last entry of that name, if any.
  void RemoveValue(const kbu::OUString& name);
  // The value of the last entry with that name / handle; null when none.
  CxAny* GetValue(const kbu::OUString& name) const;
  CxAny* GetValue(unsigned short handle) const;
  // Resets every handle to CxNoPosition (before the list is applied to an
  // object of another class).
  void ClearPositions() const;
  // One named value per entry, in order: name, handle -1 and the value
  // converted with conversion 1.
  Sequence<PropertyValue> GetPropertyValues() const;
};

// A whole query: flags, conditions and a term.
class CxPropertySetQuery : public CxObject {
  CX_OBJECT_CLASS(CxPropertySetQuery, CxObject)
  // "Type": 0x02 all conditions must fit (else any one), 0x04 records marked
  // removed may fit, 0x08 only the last occurrence in the window, 0x10 only
  // the first.
  unsigned short nType = 2;
  CxMappedPropertyList<CxPropertyQuery> aQuery;  // "Query"
  CxQueryTerm aQueryTerm;                        // "QueryTerm"
};

// One row of a query result or change list.
class CxPropertySetUpdate : public CxObject {
  CX_OBJECT_CLASS(CxPropertySetUpdate, CxObject)
  kbu::OUString aUid;          // "Uid"
  CxPropertyValueList aValues;  // "Values"
  // "Type": 1 removed, 2 inserted, 3 modified, 4 end of the initial result,
  // 5 the result is void and a new initial result follows, 6 a participant's
  // reply (container updates only).
  unsigned short nType = 0;
};

// One sort or grouping key.
class CxSortInfo : public CxObject {
  CX_OBJECT_CLASS(CxSortInfo, CxObject)
  kbu::OUString aPropertyName;  // "PropertyName"
  unsigned char bAscending = 1;  // "Ascending"
};

// A client's cursor request.
class CxCursorDescriptor : public CxObject {
  CX_OBJECT_CLASS(CxCursorDescriptor, CxObject)
  kbu::OUString aContainerType;                   // "ContainerType"
  CxMaybeVoid<kbu::OUString> aContainerName;      // "ContainerName"
  CxMaybeVoid<kbu::OUString> aContainerUid;       // "ContainerUid"
  CxPropertyList<CxSortInfo> aSorting;            // "Sorting"
  CxPropertyList<CxSortInfo> aGrouping;           // "Grouping"
  CxMappedPropertyList<CxPropertyQuery> aFilter;  // "Filter"
  CxPropertyList<kbu::OUString> aPropertyNames;   // "PropertyNames"
  unsigned short nFlags = 2;                      // "Flags": as "Type" of CxPropertySetQuery
  CxQueryTerm aQueryTerm;                         // "QueryTerm"
};

// Sorts a list of CxPropertyName objects (or of a class derived from it) in
// place by "PropertyName", by code units.
void CxSortByFirstString(CxList& list);
// 1 when a's name is greater by code units, 0 when equal, -1 otherwise.
int CxCompareFirstString(const CxPropertyName& a, const CxPropertyName& b);
