/*
 * Cuts UTF-8 text into lines of the form name;parameter=value,value:value and reports the values
 * to a CxDirImport. PutData decodes a block and runs Step over it; Step moves through the states
 * name, parameter name, parameter value and value, gathering each token with Append. The last two
 * units of a block are held back for the next call, because Step looks ahead. Flush must therefore
 * follow the last block, or the held units and an unfinished last line are lost.
 */
#include "datamodel/dirparser.h"

#include "datamodel/dirimport.h"
#include "kbu/textenc.h"

namespace {

constexpr kbu_Unicode kCR = u'\r';
constexpr kbu_Unicode kLF = u'\n';

bool IsBlank(kbu_Unicode c) { return c == u' ' || c == u'\t'; }

}  // namespace

void CxDirImportParameterList::Append(const kbu::OUString& name) {
  auto p = std::make_unique<CxDirImportParameter>();
  p->aName = name;
  aParameters.push_back(std::move(p));
}

void CxDirImportParameterList::AppendValue(const kbu::OUString& value) {
  if (!aParameters.empty()) aParameters.back()->aValues.push_back(value);
}

void CxDirImportParameterList::DeleteAndDestroy(uint16_t first, uint16_t count) {
  if (first >= aParameters.size()) return;
  const size_t end = std::min<size_t>(aParameters.size(), size_t{first} + count);
  aParameters.erase(aParameters.begin() + first, aParameters.begin() + static_cast<ptrdiff_t>(end));
}

CxDirParser::CxDirParser(CxDirImport* importer)
    : pImport(importer), hConverter(kbu_createTextToUnicodeConverter(KBU_TEXTENCODING_UTF8)) {
  hContext = kbu_createTextToUnicodeContext(hConverter);
}

CxDirParser::~CxDirParser() {
  kbu_destroyTextToUnicodeContext(hConverter, hContext);
  kbu_destroyTextToUnicodeConverter(hConverter);
}

int CxDirParser::PutData(const char* bytes, unsigned long count) {
  // UTF-8 gives at most one unit per byte, but the context can carry a character begun in the
  // block before: the last byte of a four-byte character yields two units by itself.
  aDecoded.resize(count + 4);
  uint32_t info = 0;
  const size_t n = kbu_convertTextToUnicode(hConverter, hContext, bytes, count, aDecoded.data(), aDecoded.size(), 0,
                                            &info, nullptr);
  return PutData_Impl(aDecoded.data(), n, 0);
}

int CxDirParser::Flush() {
  aDecoded.resize(8);
  uint32_t info = 0;
  const size_t n = kbu_convertTextToUnicode(hConverter, hContext, nullptr, 0, aDecoded.data(), aDecoded.size(),
                                            KBU_CONVERT_FLAGS_FLUSH, &info, nullptr);
  return PutData_Impl(aDecoded.data(), n, 1);
}

// Held units and the new piece read as one sequence. Past its end the answer is 0, which matches
// no separator, so looking ahead at the end of the text finds nothing.
kbu_Unicode CxDirParser::At(size_t i) const {
  if (i < nHeld) return aHeld[i];
  i -= nHeld;
  return i < nPiece ? pPiece[i] : kbu_Unicode(0);
}

int CxDirParser::PutData_Impl(const kbu_Unicode* text, unsigned long length, unsigned char final) {
  pPiece = text;
  nPiece = text ? length : 0;
  const size_t total = nHeld + nPiece;
  // A unit is handled only once the two units after it are known.
  const size_t limit = final ? total : (total > 2 ? total - 2 : 0);
  // Step takes at most three units. With 2 held and 10 new ones the limit is 10, and a fold
  // starting at 9 uses units 9 to 11, ending exactly at the total.
  size_t i = 0;
  while (i < limit) i += Step(i);

  kbu_Unicode rest[2];
  size_t nRest = 0;
  for (; i < total && nRest < 2; ++i) rest[nRest++] = At(i);
  // Changed only after the rest is read, since At still relies on the old count.
  nHeld = nRest;
  for (size_t k = 0; k < nRest; ++k) aHeld[k] = rest[k];
  pPiece = nullptr;
  nPiece = 0;

  if (final) {
    LineBreak();  // the end of the text ends the last line
    nHeld = 0;
  }
  return 0;
}

// Returns how many units were used up. A fold, CR LF and a blank, vanishes entirely and joins the
// two lines; LF without CR always ends the line.
size_t CxDirParser::Step(size_t i) {
  const kbu_Unicode c = At(i);
  if (c == kCR && At(i + 1) == kLF) return IsBlank(At(i + 2)) ? 3 : 1;  // a fold, or the CR of CR LF
  if (c == kLF) {
    LineBreak();
    return 1;
  }
  if (bSkipBlanks) {
    if (IsBlank(c)) return 1;
    bSkipBlanks = false;
  }
  // Lines that are empty or hold only blanks never set this, so LineBreak does not report them as
  // malformed.
  if (!IsBlank(c)) bLineStarted = true;

  if (c == u'\\' && eState != kName) {
    const kbu_Unicode next = At(i + 1);
    // A colon needs no escape inside a value, so there the backslash before it is kept as text.
    if (next == u';' || next == u',' || next == u'\\' || (next == u':' && eState != kValue)) {
      Append(next);
      return 2;
    }
    if (next == u'n' || next == u'N') {
      Append(kLF);
      return 2;
    }
    // An unknown escape keeps its backslash, and the next unit is then handled in its own right.
    Append(c);
    return 1;
  }

  switch (eState) {
    case kName:
      if (c == u';' || c == u':') {
        aName = GetUStringFromCache();
        eState = c == u';' ? kParamName : kValue;
        bSkipBlanks = true;
      } else {
        Append(c);
      }
      break;
    case kParamName:
      if (c == u'=' || c == u';' || c == u':') {
        aParameters.Append(GetUStringFromCache());
        eState = c == u'=' ? kParamValue : c == u';' ? kParamName : kValue;
        bSkipBlanks = c != u'=';
      } else {
        Append(c);
        if (c == u',') bSkipBlanks = true;
      }
      break;
    case kParamValue:
      if (c == u',' || c == u';' || c == u':') {
        aParameters.AppendValue(GetUStringFromCache());
        eState = c == u',' ? kParamValue : c == u';' ? kParamName : kValue;
        bSkipBlanks = true;
      } else {
        Append(c);
      }
      break;
    case kValue:
      if (c == u';' || c == u',') {
        // The state stays kValue, so "a;b,c" is passed on as three values with the same name and
        // parameters, marked 0, 1 and 1.
        PassValue(c == u';' ? 0 : 1);
        bSkipBlanks = true;
      } else {
        Append(c);
      }
      break;
  }
  return 1;
}

void CxDirParser::LineBreak() {
  if (eState == kValue) {
    // Passed even when empty, so "Name:" sets an empty value. A started line that never reached
    // its colon is malformed instead.
    PassValue(1);
  } else if (bLineStarted) {
    pImport->MalformedLine();
  }
  aName = kbu::OUString();
  aParameters.Clear();
  nBuffered = 0;
  aToken.clear();
  eState = kName;
  bLineStarted = false;
}

void CxDirParser::Append(kbu_Unicode c) {
  // A full buffer moves into aToken, so the buffer's size does not limit a token's length.
  if (nBuffered == kBufferUnits) FlushBuffer();
  aBuffer[nBuffered++] = c;
}

int CxDirParser::FlushBuffer() {
  aToken.append(aBuffer, nBuffered);
  nBuffered = 0;
  return 0;
}

kbu::OUString CxDirParser::GetUStringFromCache() {
  FlushBuffer();
  kbu::OUString s(aToken.data(), static_cast<int32_t>(aToken.size()));
  aToken.clear();
  return s;
}

void CxDirParser::PassValue(unsigned char mark) {
  pImport->NewPropertyValue(aName, aParameters, GetUStringFromCache(), mark);
}
