// The character level of the directory import: splits directory-format text
// into content lines of a name, optional parameters and values, and hands
// each value to the importer (CxDirImport::NewPropertyValue).
//
// Content lines: NAME [";" PARAM ["=" VALUE ("," VALUE)*]]* ":" VALUE
// ((";" | ",") VALUE)*, ended by a line break (LF, or CR LF). CR LF followed
// by a space or a tab is a fold: the three characters are dropped and the
// line goes on. A CR without LF is an ordinary character, and so is an LF
// followed by a blank (no fold). After ":", ";" and "," blanks are skipped.
// Escapes: in parameters "\;", "\,", "\:", "\\" stand for the second
// character; in values "\;", "\,", "\\"; "\n" and "\N" stand for a line feed
// in both; any other backslash is an ordinary character. Names have no
// escapes.
//
// A line break ends a line in every state: a value line passes its last
// value (mark 1); a line that ends before its ":" is reported to the importer
// as malformed (CxDirImport::MalformedLine) unless it is empty. The end of
// the text ends the last line as a line break would.
//
// Input arrives in pieces of any size: PutData takes UTF-8 bytes (a sequence
// split between pieces decodes as if whole; malformed bytes become U+FFFD),
// PutData_Impl UTF-16 units. Of each piece the last two units are held back
// until the next piece or Flush, because a unit's meaning may depend on the
// two after it. The parser holds the current token and line, never more.
//
// Results are always 0. Thread safety: one parser belongs to one import.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kbu/oustring.h"
#include "kbu/textcvt.h"

class CxDirImport;

// One parameter of a content line: its name and its values in order.
struct CxDirImportParameter {
  kbu::OUString aName;
  std::vector<kbu::OUString> aValues;
};

// The parameters of the current content line, in the order they appear.
class CxDirImportParameterList {
 public:
  // At most 65,535: parameters beyond that are held but not shown.
  uint16_t Count() const { return static_cast<uint16_t>(std::min<size_t>(aParameters.size(), UINT16_MAX)); }
  // The parameter at `pos`; null when out of range.
  const CxDirImportParameter* GetObject(uint16_t pos) const {
    return pos < aParameters.size() ? aParameters[pos].get() : nullptr;
  }
  void Append(const kbu::OUString& name);
  // Adds a value to the last parameter (none: the value is dropped).
  void AppendValue(const kbu::OUString& value);
  // Removes and deletes `count` parameters from `first` (clamped).
  void DeleteAndDestroy(uint16_t first, uint16_t count);
  // Removes and deletes every parameter.
  void Clear() { aParameters.clear(); }

 private:
  std::vector<std::unique_ptr<CxDirImportParameter>> aParameters;
};

class CxDirParser {
 public:
  // The units of a token collected before they move into the token text.
  static constexpr size_t kBufferUnits = 8096;

  // `importer` receives the values; not owned, outlives the parser.
  explicit CxDirParser(CxDirImport* importer);
  ~CxDirParser();
  CxDirParser(const CxDirParser&) = delete;
  CxDirParser& operator=(const CxDirParser&) = delete;

  // One piece of UTF-8 text.
  int PutData(const char* bytes, unsigned long count);
  // Ends the text: decodes an incomplete UTF-8 rest (as U+FFFD), parses the
  // held-back units and ends the last line. Call once, after the last piece.
  int Flush();
  // One piece of UTF-16 text; `final` set for the last piece (nothing is
  // held back and the text ends).
  int PutData_Impl(const kbu_Unicode* text, unsigned long length, unsigned char final);

 private:
  enum State : uint8_t { kName = 0, kParamName = 1, kParamValue = 2, kValue = 3 };

  // The unit at `i` of the held-back units followed by the piece; 0 past
  // the end.
  kbu_Unicode At(size_t i) const;
  // Handles the unit at `i`; answers the number of units it used.
  size_t Step(size_t i);
  void LineBreak();
  void Append(kbu_Unicode c);
  // Moves the buffered units to the end of the token text.
  int FlushBuffer();
  // The token text; the token starts again empty.
  kbu::OUString GetUStringFromCache();
  void PassValue(unsigned char mark);

  CxDirImport* pImport;
  State eState = kName;
  bool bSkipBlanks = false;
  bool bLineStarted = false;  // the line has a character besides blanks skipped
  kbu_Unicode aBuffer[kBufferUnits];
  size_t nBuffered = 0;
  std::u16string aToken;
  kbu::OUString aName;
  CxDirImportParameterList aParameters;

  // Look-ahead: the units held back from the previous piece, then the piece.
  kbu_Unicode aHeld[2];
  size_t nHeld = 0;
  const kbu_Unicode* pPiece = nullptr;
  size_t nPiece = 0;

  kbu_TextToUnicodeConverter hConverter;
  kbu_TextToUnicodeContext hContext;
  std::u16string aDecoded;
};
