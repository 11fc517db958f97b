/* The parser's scanner: names and punctuation in the normal mode, whole
 * values (plain, quoted-printable, base64) in the values mode. All state is
 * in one MimeScan per parse; the input is a byte string held in memory. */
#ifndef VOBJECT_SCANNER_H
#define VOBJECT_SCANNER_H

#include <stddef.h>

#include "vo_internal.h"
#include "vobject/parser.h"

/* Normal-mode tokens. */
enum { TK_EOF, TK_BAD, TK_COLON, TK_SEMI, TK_EQ, TK_NAME, TK_BEGIN, TK_END };
/* Values-mode tokens. */
enum { TV_EOF, TV_SEMI, TV_LINEEND, TV_VALUE };
/* Value readers. */
enum { ENC_PLAIN, ENC_QP, ENC_BASE64 };
/* Object kinds of TK_BEGIN and TK_END. */
enum { OBJ_CARD = 1, OBJ_CALENDAR, OBJ_EVENT, OBJ_TODO };

typedef struct MimeScan {
  const unsigned char *buf;
  size_t len;
  size_t pos;
  int line;       /* 1 + the line ends consumed so far */
  int fresh_line; /* a line end (not a fold) was consumed since the last token */

  MimeProgressHandler progress;
  unsigned long progress_len; /* the length reported (ULONG_MAX for streams) */
  size_t progress_next;       /* the first position not yet passed */

  char *tok; /* text of the last name or value token, NUL-terminated */
  size_t tok_len, tok_cap;
  int tok_line_start; /* the last normal token started a line (folds aside) */
  size_t tok_start;   /* where the last normal token began */
  int kind;           /* object kind of the last TK_BEGIN / TK_END */
  int has_text;       /* the last TV_VALUE carries text (else null) */

  unsigned char *raw; /* base64 data of the last TV_VALUE, taken by the caller */
  size_t raw_len;

  void (*report)(void *ctx, const char *msg); /* error sink */
  void *report_ctx;
} MimeScan;

VO_HIDDEN void scan_init(MimeScan *s, const unsigned char *buf, size_t len, unsigned long progress_len);
VO_HIDDEN void scan_free(MimeScan *s);
/* Reports the progress up to the end of the input. */
VO_HIDDEN void scan_finish(MimeScan *s);

VO_HIDDEN int scan_normal(MimeScan *s);
/* The value after "=" in a parameter: like scan_normal, except that a word
 * may start with any character that is not punctuation. */
VO_HIDDEN int scan_param_value(MimeScan *s);
/* The next token of a property's values; first is true for the token right
 * after the ":" (where the base64 reader starts). */
VO_HIDDEN int scan_value(MimeScan *s, int enc, int first);
/* Skips the rest of the current line and its folded continuations. */
VO_HIDDEN void scan_skip_line(MimeScan *s);
/* Puts the last normal token back, to be scanned again. */
VO_HIDDEN void scan_unread(MimeScan *s);

#endif /* VOBJECT_SCANNER_H */
