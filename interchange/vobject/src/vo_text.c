/* Text helpers: ASCII case rules and the 8-bit / 16-bit conversions. */
#include <stdlib.h>
#include <string.h>

#include "vo_internal.h"

int vo_ncasecmp(const char *a, const char *b, size_t n) {
  for (; n; --n, ++a, ++b) {
    int ca = vo_tolower((unsigned char)*a), cb = vo_tolower((unsigned char)*b);
    /* A shared NUL ends the walk before n runs out, so "ab" equals "AB" even with n 10. */
    if (ca != cb || !ca) return ca - cb;
  }
  return 0;
}

size_t uStrLen(const char16_t *u) {
  size_t n = 0;
  if (u)
    while (u[n]) ++n;
  return n;
}

char16_t *fakeUnicode(const char *ps, size_t *bytes) {
  size_t len = ps ? strlen(ps) : 0;
  char16_t *u = malloc((len + 1) * sizeof *u);
  if (!u) return NULL;
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = (unsigned char)ps[i];
    /* Bytes widen one to one with no UTF-8 decoding: 0xE9 becomes 0x00E9. Only line breaks change,
       and fakeCString maps them back. */
    u[i] = c == '\n' ? 0x2028 : c == '\r' ? 0x2029 : c;
  }
  u[len] = 0;
  /* Counts the terminator too: "ab" reports 6 bytes. */
  if (bytes) *bytes = (len + 1) * 2;
  return u;
}

char *fakeCString(const char16_t *u) {
  size_t len = uStrLen(u);
  char *s = malloc(len + 1);
  if (!s) return NULL;
  for (size_t i = 0; i < len; ++i) {
    char16_t c = u[i];
    s[i] = (char)(c == 0x2028 ? '\n' : c == 0x2029 ? '\r' : (c & 0xFF));
  }
  s[len] = '\0';
  return s;
}

char *vo_text_value(VObject *o) {
  switch (o->valType) {
    /* A null string reads as "", which leaves a null result to other types and failed allocation. */
    case VCVT_STRINGZ: return dupStr(o->val.strs ? o->val.strs : "", 0);
    case VCVT_USTRINGZ: return fakeCString(o->val.ustrs);
    default: return NULL;
  }
}
