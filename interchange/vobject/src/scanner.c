/* The scanner of the text parser. */
#include "scanner.h"

#include <stdlib.h>
#include <string.h>

#include "vo_internal.h"

#define B64_INITIAL 1024

/* ---- Input and progress ------------------------------------------------- */

static void progress_to(MimeScan *s, size_t i) {
  if (i > s->len) i = s->len;
  size_t p = s->progress_next;
  if (s->progress_len < 64) {
    for (; p <= i; ++p) s->progress((unsigned long)p, s->progress_len);
  } else {
    p = (p + 63) / 64 * 64;
    for (; p <= i; p += 64) s->progress((unsigned long)p, s->progress_len);
  }
  s->progress_next = i + 1;
}

/* The byte at i, or -1 at and past the end. Reading a position the first
 * time reports the progress the position calls for. */
static inline int at(MimeScan *s, size_t i) {
  if (s->progress && i >= s->progress_next && s->progress_next <= s->len) progress_to(s, i);
  return i < s->len ? s->buf[i] : -1;
}

static inline int is_blank(int c) { return c == ' ' || c == '\t'; }

/* Length of the line end at i (CR, LF, CR LF or LF CR), 0 when none. */
static size_t eol_at(MimeScan *s, size_t i) {
  int c = at(s, i);
  if (c == '\r') return at(s, i + 1) == '\n' ? 2 : 1;
  if (c == '\n') return at(s, i + 1) == '\r' ? 2 : 1;
  return 0;
}

static void take_eol(MimeScan *s, size_t n) {
  s->pos += n;
  s->line++;
  s->fresh_line = 1;
}

/* A name ends at a tab, a line end, ";", ":", "=" or the end of input. */
static int ends_word(int c) {
  return c < 0 || c == '\t' || c == '\r' || c == '\n' || c == ';' || c == ':' || c == '=';
}

void scan_init(MimeScan *s, const unsigned char *buf, size_t len, unsigned long progress_len) {
  memset(s, 0, sizeof *s);
  s->buf = buf;
  s->len = len;
  s->line = 1;
  s->fresh_line = 1;
  s->progress_len = progress_len;
  s->tok_cap = 256;
  s->tok = malloc(s->tok_cap);
  if (!s->tok) abort();
  s->tok[0] = '\0';
  /* A UTF-8 byte-order mark is not text. */
  if (len >= 3 && buf[0] == 0xEF && buf[1] == 0xBB && buf[2] == 0xBF) s->pos = 3;
}

void scan_free(MimeScan *s) {
  free(s->tok);
  free(s->raw);
  s->tok = NULL;
  s->raw = NULL;
}

void scan_finish(MimeScan *s) { at(s, s->len); }

/* ---- Token text --------------------------------------------------------- */

static void tok_reset(MimeScan *s) {
  s->tok_len = 0;
  s->tok[0] = '\0';
}

static void tok_add(MimeScan *s, int c) {
  if (c == 0) return; /* NUL bytes never enter a text */
  if (s->tok_len + 1 >= s->tok_cap) {
    char *bigger = realloc(s->tok, s->tok_cap * 2);
    if (!bigger) abort();
    s->tok = bigger;
    s->tok_cap *= 2;
  }
  s->tok[s->tok_len++] = (char)c;
  s->tok[s->tok_len] = '\0';
}

static void collect_word(MimeScan *s) {
  tok_reset(s);
  for (int c; !ends_word(c = at(s, s->pos)); ++s->pos) tok_add(s, c);
}

/* ---- Normal mode -------------------------------------------------------- */

static int skip_space(MimeScan *s) {
  for (;;) {
    int c = at(s, s->pos);
    size_t n;
    if (is_blank(c) || c == 0) {
      s->pos++;
    } else if ((n = eol_at(s, s->pos)) != 0) {
      int fresh = s->fresh_line;
      take_eol(s, n);
      if (is_blank(at(s, s->pos))) s->fresh_line = fresh; /* a fold goes on with the line */
    } else {
      s->tok_line_start = s->fresh_line;
      s->tok_start = s->pos;
      s->fresh_line = 0;
      return c;
    }
  }
}

static int punctuation(MimeScan *s, int c) {
  s->pos++;
  return c == ':' ? TK_COLON : c == ';' ? TK_SEMI : TK_EQ;
}

static int object_kind(const char *w, size_t n) {
  static const struct { const char *name; int kind; } kinds[] = {
      {"vcard", OBJ_CARD}, {"vcalendar", OBJ_CALENDAR}, {"vevent", OBJ_EVENT}, {"vtodo", OBJ_TODO}};
  for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; ++i)
    if (strlen(kinds[i].name) == n && vo_ncasecmp(w, kinds[i].name, n) == 0) return kinds[i].kind;
  return 0;
}

/* After a name "begin" or "end": a ":" and a known object word make the
 * object token (the word consumed); otherwise the input stays as it was.
 * NUL bytes count for nothing here, as everywhere. */
static int begin_or_end(MimeScan *s, int token) {
  size_t p = s->pos;
  while (is_blank(at(s, p)) || at(s, p) == 0) ++p;
  if (at(s, p) != ':') return 0;
  ++p;
  while (is_blank(at(s, p)) || at(s, p) == 0) ++p;
  char word[32];
  size_t n = 0;
  for (int c; !ends_word(c = at(s, p)) && n < sizeof word; ++p)
    if (c) word[n++] = (char)c;
  if (n >= sizeof word) return 0;
  while (n && is_blank((unsigned char)word[n - 1])) --n;
  int kind = object_kind(word, n);
  if (!kind) return 0;
  s->pos = p;
  s->kind = kind;
  return token;
}

int scan_normal(MimeScan *s) {
  int c = skip_space(s);
  if (c < 0) return TK_EOF;
  if (c == ':' || c == ';' || c == '=') return punctuation(s, c);
  if (!vo_isalpha(c)) {
    s->pos++;
    return TK_BAD;
  }
  collect_word(s);
  size_t n = s->tok_len;
  while (n && s->tok[n - 1] == ' ') --n;
  int token = 0;
  if (n == 5 && vo_ncasecmp(s->tok, "begin", 5) == 0) token = begin_or_end(s, TK_BEGIN);
  else if (n == 3 && vo_ncasecmp(s->tok, "end", 3) == 0) token = begin_or_end(s, TK_END);
  return token ? token : TK_NAME;
}

int scan_param_value(MimeScan *s) {
  int c = skip_space(s);
  if (c < 0) return TK_EOF;
  if (c == ':' || c == ';' || c == '=') return punctuation(s, c);
  collect_word(s);
  return TK_NAME;
}

void scan_unread(MimeScan *s) {
  s->pos = s->tok_start;
  s->fresh_line = s->tok_line_start;
}

void scan_skip_line(MimeScan *s) {
  for (;;) {
    size_t n = eol_at(s, s->pos);
    if (n) {
      take_eol(s, n);
      if (!is_blank(at(s, s->pos))) return;
    } else if (at(s, s->pos) < 0) {
      return;
    } else {
      s->pos++;
    }
  }
}

/* ---- Values ------------------------------------------------------------- */

/* "\;" is a ";" that does not separate values; answers the length of the
 * escape at the read position (NUL bytes inside it count for nothing), or 0. */
static size_t escaped_semicolon(MimeScan *s) {
  if (at(s, s->pos) != '\\') return 0;
  size_t p = s->pos + 1;
  while (at(s, p) == 0) ++p;
  return at(s, p) == ';' ? p + 1 - s->pos : 0;
}

static int value_token(MimeScan *s) {
  s->has_text = s->tok_len > 0;
  return TV_VALUE;
}

static int read_plain(MimeScan *s) {
  tok_reset(s);
  for (;;) {
    int c = at(s, s->pos);
    size_t n;
    if (c < 0) return TV_EOF;
    if (c == ';') break;
    if ((n = escaped_semicolon(s)) != 0) {
      tok_add(s, ';');
      s->pos += n;
    } else if ((n = eol_at(s, s->pos)) != 0) {
      if (!is_blank(at(s, s->pos + n))) break;
      take_eol(s, n); /* a fold: one space, the first blank dropped */
      s->pos++;
      if (s->tok_len) tok_add(s, ' ');
    } else if (is_blank(c) && !s->tok_len) {
      s->pos++;
    } else {
      tok_add(s, c);
      s->pos++;
    }
  }
  return value_token(s);
}

static int hex_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = vo_tolower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

static int read_quoted_printable(MimeScan *s) {
  tok_reset(s);
  for (;;) {
    int c = at(s, s->pos);
    if (c < 0) return TV_EOF;
    if (c == ';' || eol_at(s, s->pos)) break;
    size_t escape = escaped_semicolon(s);
    if (escape) {
      tok_add(s, ';');
      s->pos += escape;
    } else if (c == '=') {
      size_t n = eol_at(s, s->pos + 1);
      int hi = hex_digit(at(s, s->pos + 1)), lo = hi < 0 ? -1 : hex_digit(at(s, s->pos + 2));
      if (n) { /* soft line break */
        s->pos++;
        take_eol(s, n);
      } else if (lo >= 0) {
        tok_add(s, hi * 16 + lo);
        s->pos += 3;
      } else { /* not an escape: the "=" is text */
        tok_add(s, '=');
        s->pos++;
      }
    } else {
      tok_add(s, c);
      s->pos++;
    }
  }
  return value_token(s);
}

/* ---- Base64 ------------------------------------------------------------- */

enum { LINE_NOT_DATA, LINE_BLANK, LINE_DATA };

static int b64_value(int c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

/* What the line from p to its end holds. */
static int classify_line(MimeScan *s, size_t p) {
  int symbols = 0;
  for (int c; (c = at(s, p)) >= 0 && c != '\r' && c != '\n'; ++p) {
    if (is_blank(c)) continue;
    if (c != '=' && b64_value(c) < 0) return LINE_NOT_DATA;
    symbols = 1;
  }
  return symbols ? LINE_DATA : LINE_BLANK;
}

typedef struct B64 {
  unsigned char *buf;
  size_t len, cap;
  unsigned long acc;
  int symbols, pads;
} B64;

static void b64_emit(MimeScan *s, B64 *d, int count) {
  if (count <= 0) return;
  if (d->len + (size_t)count > d->cap) {
    /* Grow four-fold, but never past what the rest of the input can hold. */
    size_t want = d->cap ? d->cap * 4 : B64_INITIAL;
    size_t most = d->len + (s->len - s->pos) / 4 * 3 + 3;
    if (want > most) want = most;
    if (want < d->len + (size_t)count) want = d->len + (size_t)count;
    unsigned char *bigger = realloc(d->buf, want);
    if (!bigger) {
      s->report(s->report_ctx, "out of memory while processing BASE64 data\n");
      return;
    }
    d->buf = bigger;
    d->cap = want;
  }
  unsigned char bytes[3] = {(unsigned char)(d->acc >> 16), (unsigned char)(d->acc >> 8), (unsigned char)d->acc};
  memcpy(d->buf + d->len, bytes, (size_t)count);
  d->len += (size_t)count;
}

static void b64_take_line(MimeScan *s, B64 *d) {
  for (int c; (c = at(s, s->pos)) >= 0 && c != '\r' && c != '\n'; ++s->pos) {
    if (is_blank(c)) continue;
    int v = c == '=' ? 0 : b64_value(c);
    if (c == '=') d->pads++;
    d->acc = (d->acc << 6 | (unsigned long)v) & 0xFFFFFF;
    if (++d->symbols == 4) {
      b64_emit(s, d, 3 - (d->pads > 3 ? 3 : d->pads));
      d->symbols = d->pads = 0;
      d->acc = 0;
    }
  }
}

/* Moves past the line end before the next line while that line is data. */
static int next_data_line(MimeScan *s) {
  size_t n = eol_at(s, s->pos);
  if (!n || classify_line(s, s->pos + n) != LINE_DATA) return 0;
  take_eol(s, n);
  return 1;
}

/* Reads base64 data from right after the ":" up to (not including) the line
 * end before an empty line, a blank line or a line that is not base64. The
 * first line must be data too; otherwise nothing is kept and the following
 * data lines are skipped. */
static int read_base64(MimeScan *s) {
  tok_reset(s);
  s->has_text = 0;
  if (classify_line(s, s->pos) == LINE_NOT_DATA) {
    s->report(s->report_ctx, "parse error");
    while (at(s, s->pos) >= 0 && !eol_at(s, s->pos)) s->pos++;
    while (next_data_line(s))
      while (at(s, s->pos) >= 0 && !eol_at(s, s->pos)) s->pos++;
    return TV_VALUE;
  }
  B64 d = {0};
  do b64_take_line(s, &d);
  while (next_data_line(s));
  if (d.symbols >= 2) { /* an unpadded last group */
    d.acc <<= 6 * (4 - d.symbols);
    b64_emit(s, &d, d.symbols - 1 - d.pads);
  }
  if (d.len) {
    s->raw = d.buf;
    s->raw_len = d.len;
  } else {
    free(d.buf);
  }
  return TV_VALUE;
}

/* ---- Values mode -------------------------------------------------------- */

int scan_value(MimeScan *s, int enc, int first) {
  if (enc == ENC_BASE64 && first) return read_base64(s);
  int c = at(s, s->pos);
  size_t n;
  if (c == ';') {
    s->pos++;
    while (is_blank(at(s, s->pos))) s->pos++;
    if ((n = eol_at(s, s->pos)) != 0 && is_blank(at(s, s->pos + n))) {
      take_eol(s, n);
      while (is_blank(at(s, s->pos))) s->pos++;
    }
    return TV_SEMI;
  }
  if ((n = eol_at(s, s->pos)) != 0) {
    if (first && enc == ENC_PLAIN && is_blank(at(s, s->pos + n))) { /* folded right after ":" */
      take_eol(s, n);
      return read_plain(s);
    }
    take_eol(s, n);
    while ((n = eol_at(s, s->pos)) != 0) take_eol(s, n);
    return TV_LINEEND;
  }
  if (c < 0) return TV_EOF;
  return enc == ENC_QP ? read_quoted_printable(s) : read_plain(s);
}
