// The stored form of each built-in value, written to and read from a
// platform stream. Numbers use the stream's typed operators in its byte
// order; Unicode strings are a big-endian 16-bit byte count followed by
// modified UTF-8 (see docs/stored-format.md).
//
// Failure: a read that runs past the end of the data, or a string whose
// bytes do not fit, puts the stream into its error state; the value read is
// then unspecified but valid. A string whose encoded form would not fit its
// 16-bit length is refused: nothing is written and the stream is put into
// its error state.
#pragma once

#include <cstdint>

class KtStream;
class CxAny;
class CxDuration;
class CxSplitUString;
class Date;
class Time;
class DateTime;
class String;
template <class T>
class Sequence;
namespace kbu {
class OUString;
}

void CxSaveValue(KtStream& s, unsigned char v);
void CxSaveValue(KtStream& s, short v);
void CxSaveValue(KtStream& s, unsigned short v);
void CxSaveValue(KtStream& s, uint32_t v);
void CxSaveValue(KtStream& s, int32_t v);
void CxSaveValue(KtStream& s, double v);
void CxSaveValue(KtStream& s, const Time& v);
void CxSaveValue(KtStream& s, const Date& v);
void CxSaveValue(KtStream& s, const DateTime& v);
void CxSaveValue(KtStream& s, const String& v);
void CxSaveValue(KtStream& s, const CxDuration& v);
void CxSaveValue(KtStream& s, const CxAny& v);
void CxSaveValue(KtStream& s, const kbu::OUString& v);
void CxSaveValue(KtStream& s, const CxSplitUString& v);
void CxSaveValue(KtStream& s, const Sequence<unsigned char>& v);

void CxLoadValue(KtStream& s, unsigned char& v);
void CxLoadValue(KtStream& s, short& v);
void CxLoadValue(KtStream& s, unsigned short& v);
void CxLoadValue(KtStream& s, uint32_t& v);
void CxLoadValue(KtStream& s, int32_t& v);
void CxLoadValue(KtStream& s, double& v);
void CxLoadValue(KtStream& s, Time& v);
void CxLoadValue(KtStream& s, Date& v);
void CxLoadValue(KtStream& s, DateTime& v);
void CxLoadValue(KtStream& s, String& v);
void CxLoadValue(KtStream& s, CxDuration& v);
void CxLoadValue(KtStream& s, CxAny& v);
void CxLoadValue(KtStream& s, kbu::OUString& v);
void CxLoadValue(KtStream& s, CxSplitUString& v);
void CxLoadValue(KtStream& s, Sequence<unsigned char>& v);
