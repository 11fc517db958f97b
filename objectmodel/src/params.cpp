/*
 * Splits the parameter part of a URL into key and value pairs that can be read and changed, and
 * puts the URL together again. SetParams keeps the rest of the URL as the base, to which GetURL
 * adds the pairs in their order. Escapes are undone on the way in and applied on the way out.
 */
#include "objectmodel/params.h"

#include "tools/string.h"
#include "tools/urlobj.h"

namespace {
kbu::OUString Decode(const String& escaped) {
  return StringToOUString(INetURLObject::Unescape(escaped), KBU_TEXTENCODING_SYSTEM);
}

String Encode(const kbu::OUString& text) {
  return INetURLObject::RecursiveEscape(OUStringToString(text, KBU_TEXTENCODING_SYSTEM));
}
}  // namespace

CxParams::CxParams(const kbu::OUString& url) { SetParams(url); }

void CxParams::SetParams(const kbu::OUString& url) {
  aPairs.Remove(0, aPairs.Count());
  INetURLObject parsed(OUStringToString(url, KBU_TEXTENCODING_SYSTEM));
  const String params = parsed.GetParam();
  parsed.ClearParam();
  aBase = StringToOUString(parsed.GetMainURL(), KBU_TEXTENCODING_SYSTEM);
  const xub_StrLen count = params.GetTokenCount('&');
  // One pass: each token starts where the last one ended.
  xub_StrLen next = 0;
  for (xub_StrLen i = 0; i < count; ++i) {
    // "a=1&b=2=3" gives a with 1 and b with 2. Decoding follows the splitting, so an escaped "&"
    // or "=" inside a value doesn't separate anything.
    const String token = params.GetToken(0, '&', next);
    // The key is the text before the first "=", the value the text between
    // the first and the second.
    aPairs.Insert({Decode(token.GetToken(0, '=')), Decode(token.GetToken(1, '='))}, aPairs.Count());
  }
}

// The last of several equal keys counts: for "a=1&a=2" GetValue returns 2 and SetValue changes
// only that pair. 65535 stands for a missing key.
unsigned short CxParams::GetPos(const kbu::OUString& key) const {
  for (unsigned short i = aPairs.Count(); i-- > 0;)
    if (aPairs.GetObject(i)->aKey == key) return i;
  return 65535;
}

kbu::OUString CxParams::GetValue(const kbu::OUString& key, const kbu::OUString& defaultValue) const {
  const CxKeyValue* pair = aPairs.GetObject(GetPos(key));
  return pair ? pair->aValue : defaultValue;
}

void CxParams::SetValue(const kbu::OUString& key, const kbu::OUString& value) {
  if (CxKeyValue* pair = aPairs.GetObject(GetPos(key)))
    pair->aValue = value;
  else
    aPairs.Insert({key, value}, aPairs.Count());
}

kbu::OUString CxParams::GetURL() const {
  String params;
  for (unsigned short i = 0; i < aPairs.Count(); ++i) {
    if (i) params += '&';
    params += Encode(aPairs.GetObject(i)->aKey);
    // Written for an empty value too, so "a" comes back as "a=".
    params += '=';
    params += Encode(aPairs.GetObject(i)->aValue);
  }
  INetURLObject url(OUStringToString(aBase, KBU_TEXTENCODING_SYSTEM));
  if (!params.IsEmpty()) url.SetParam(params);
  return StringToOUString(url.GetMainURL(), KBU_TEXTENCODING_SYSTEM);
}
