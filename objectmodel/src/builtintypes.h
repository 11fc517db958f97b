// The built-in types that add operations to their template (private to the
// object model; reached through their getters).
#pragma once

#include "objectmodel/basictypes.h"
#include "objectmodel/cxany.h"
#include "objectmodel/splitustring.h"
#include "tools/datetime.h"

class CxAnyPropertyType : public CxCTorType<CxAny, CxTrivialConditionFitter> {
 public:
  CxAnyPropertyType() : CxCTorType(kbu::OUString(u"CxAny")) {}
  // The component model's any type.
  Reflection* GetReflection(Conversion conversion) override;
  // The contained value converted by its own type.
  ObxAny ConvertToObxAny(const void* value, Conversion conversion, const CxDataEnvironment* env) override;
  // A "CxAny" value holding the incoming value converted by the type of its
  // reflection; void inside when no type has that reflection.
  CxAny ConvertFromObxAny(const ObxAny& any, Conversion conversion) override;
};

class CxUStringPropertyType : public CxCTorType<kbu::OUString, CxUStringConditionFitter> {
 public:
  CxUStringPropertyType() : CxCTorType(kbu::OUString(u"UString")) {}
  // One "String" term: the text in the byte encoding 9.
  void GenerateSortTerms(CxPropertyList<CxAny>& terms, const void* value, unsigned char flag) override;
};

class CxSplitUStringPropertyType : public CxCTorType<CxSplitUString, CxUStringConditionFitter> {
 public:
  CxSplitUStringPropertyType() : CxCTorType(kbu::OUString(u"CxSplitUString")) {}
  // A "UString" value becomes a split string of the same text.
  CxAny ConvertFromCxAny(const CxAny& any) override;
  // The text crosses as a string.
  ObxAny ConvertToObxAny(const void* value, Conversion conversion, const CxDataEnvironment* env) override;
  CxAny ConvertFromObxAny(const ObxAny& any, Conversion conversion) override;
  // Flag 0: one "String" term of the whole text; otherwise one per part,
  // last part first, each without its blanks (one empty term for no part).
  void GenerateSortTerms(CxPropertyList<CxAny>& terms, const void* value, unsigned char flag) override;
};

class CxDateTimePropertyType : public CxCTorType<DateTime, CxDateTimeConditionFitter> {
 public:
  CxDateTimePropertyType() : CxCTorType(kbu::OUString(u"DateTime")) {}
};
