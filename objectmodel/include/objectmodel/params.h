// CxParams: a URL split into its base (the URL without its parameter part)
// and its query parameters, unescaped, in the order in which they appear.
// Lookups by key find the last pair of that key.
//
// A CxParams is a plain value.
#pragma once

#include "kbu/oustring.h"
#include "objectmodel/keyvaluelist.h"

class CxParams {
 public:
  explicit CxParams(const kbu::OUString& url);

  // Replaces base and parameters by those of `url`. A text that is no URL
  // gives an empty base and no parameters.
  void SetParams(const kbu::OUString& url);
  // The position of the last pair of `key`; 65535 when none.
  unsigned short GetPos(const kbu::OUString& key) const;
  // The value of the last pair of `key`, else `defaultValue`.
  kbu::OUString GetValue(const kbu::OUString& key, const kbu::OUString& defaultValue) const;
  // Replaces the value of the last pair of `key`, or appends a pair.
  void SetValue(const kbu::OUString& key, const kbu::OUString& value);
  // The URL rebuilt from the base and the pairs in order, keys and values
  // escaped.
  kbu::OUString GetURL() const;

  const kbu::OUString& GetBase() const { return aBase; }
  const CxKeyValueList& GetPairs() const { return aPairs; }

 private:
  CxKeyValueList aPairs{0, 4};
  kbu::OUString aBase;
};
