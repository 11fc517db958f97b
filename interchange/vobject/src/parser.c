/* The text parser: the grammar over the scanner's tokens, building the tree.
 *
 *   file     := object*                 object := card | calendar
 *   card     := BEGIN:VCARD item* END:VCARD
 *   calendar := BEGIN:VCALENDAR (event | todo | item)* END:VCALENDAR
 *   event    := BEGIN:VEVENT item* END:VEVENT   (todo likewise)
 *   item     := name (";" param)* ":" values line-end
 *   param    := name ("=" word)?        values := value? (";" value?)*
 *
 * Recovery: a line that does not fit is reported and skipped, and the parse
 * resumes at the next line; an END that closes an outer object also closes
 * the objects inside it; an object still open at the end of input is
 * dropped. A property is attached to its object only once its line has been
 * read whole, so a bad line leaves nothing behind.
 */
#include <limits.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scanner.h"
#include "vo_internal.h"

#define MAX_LEVELS 10 /* never reached: objects nest two deep at most */

static _Atomic(MimeErrorHandler) error_handler;
static _Atomic(MimeProgressHandler) progress_handler;

typedef struct Level {
  VObject *obj;
  int kind;
} Level;

typedef struct Parse {
  MimeScan s;
  VObject *head, *tail; /* the result list */
  Level stack[MAX_LEVELS];
  int depth;
  MimeErrorHandler handler;
} Parse;

/* The text of a property's own value, its parts joined by ";". */
typedef struct Own {
  char *buf;
  size_t len, cap;
} Own;

static void report(void *ctx, const char *msg) {
  Parse *p = ctx;
  if (!p->handler) return;
  char text[128];
  snprintf(text, sizeof text, "%s at line %d", msg, p->s.line);
  p->handler(text);
}

static char *xdup(const char *s) {
  char *t = dupStr(s, 0);
  if (!t) abort();
  return t;
}

static const char *object_name(int kind) {
  switch (kind) {
    case OBJ_CARD: return VCCardProp;
    case OBJ_CALENDAR: return VCCalProp;
    case OBJ_EVENT: return VCEventProp;
    default: return VCTodoProp;
  }
}

/* ---- Objects ------------------------------------------------------------ */

static void begin_object(Parse *p, int kind) {
  Level *top = p->depth ? &p->stack[p->depth - 1] : NULL;
  VObject *obj;
  if (!top && (kind == OBJ_CARD || kind == OBJ_CALENDAR)) {
    obj = newVObject(object_name(kind));
  } else if (top && top->kind == OBJ_CALENDAR && (kind == OBJ_EVENT || kind == OBJ_TODO) &&
             p->depth < MAX_LEVELS) {
    obj = addProp(top->obj, object_name(kind));
  } else {
    report(p, "parse error");
    return;
  }
  p->stack[p->depth++] = (Level){obj, kind};
}

static void end_object(Parse *p, int kind) {
  int i = p->depth - 1;
  while (i >= 0 && p->stack[i].kind != kind) --i;
  if (i < 0 || i != p->depth - 1) report(p, "parse error");
  if (i < 0) return;
  p->depth = i;
  if (i == 0) {
    VObject *obj = p->stack[0].obj;
    obj->next = NULL;
    if (p->tail) p->tail->next = obj;
    else p->head = obj;
    p->tail = obj;
  }
}

/* ---- Items -------------------------------------------------------------- */

static int declares(const char *s, const char *encoding) { return s && vo_casecmp(s, encoding) == 0; }

static int is_field(const char *const *fields, const char *name) {
  for (; fields && *fields; ++fields)
    if (vo_casecmp(*fields, name) == 0) return 1;
  return 0;
}

static void add_param(Parse *p, VObject *prop, const char *const *fields, const char *name, const char *value,
                      int *b64, int *qp) {
  const char *n = lookupProp_(name);
  if (!n) abort();
  /* A field name would read as that field. Grouping and DATASIZE children
   * come from the name's groups and from the base64 reader only: one from a
   * parameter would stand for a group that is not written or, before the
   * real DATASIZE, give any reader a wrong size for the raw data. */
  if (is_field(fields, n) || vo_casecmp(n, VCGroupingProp) == 0 || (vo_prop_flags(n) & VCPROP_NOTWRITTEN)) {
    report(p, "parse error");
    unUseStr(n);
    return;
  }
  VObject *child = addProp_(prop, n);
  const char *v = NULL;
  if (value) {
    v = lookupProp_(value);
    if (!v) abort();
    setVObjectStringZValue(child, v);
  }
  if (declares(n, VCBase64Prop) || declares(v, VCBase64Prop)) *b64 = 1;
  else if (declares(n, VCQuotedPrintableProp) || declares(v, VCQuotedPrintableProp)) *qp = 1;
  unUseStr(v);
}

static void add_value(VObject *prop, const char *const **fields, Own *own, const char *text) {
  if (*fields && **fields) {
    if (text) addPropValue(prop, **fields, text);
    ++*fields;
    return;
  }
  if (!text) return;
  size_t n = strlen(text);
  if (own->len + n + 2 > own->cap) {
    size_t cap = own->cap ? own->cap : 64;
    while (cap < own->len + n + 2) cap *= 2;
    char *bigger = realloc(own->buf, cap);
    if (!bigger) abort();
    own->buf = bigger;
    own->cap = cap;
  }
  if (own->len) own->buf[own->len++] = ';';
  memcpy(own->buf + own->len, text, n + 1);
  own->len += n;
}

/* Reads the values after the ":" up to the line end; answers 0 when the
 * input ends first. */
static int read_values(Parse *p, VObject *prop, const char *const *fields, int enc) {
  Own own = {NULL, 0, 0};
  int expect = 1, first = 1, t;
  while ((t = scan_value(&p->s, enc, first)) != TV_EOF) {
    first = 0;
    if (t == TV_VALUE) {
      if (p->s.raw) {
        setValueWithSize_(prop, p->s.raw, p->s.raw_len);
        p->s.raw = NULL;
      }
      add_value(prop, &fields, &own, p->s.has_text ? p->s.tok : NULL);
      expect = 0;
      continue;
    }
    if (expect) add_value(prop, &fields, &own, NULL);
    expect = 1;
    if (t == TV_LINEEND) {
      if (own.len && prop->valType != VCVT_RAW) setVObjectUStringZValue_(prop, fakeUnicode(own.buf, NULL));
      free(own.buf);
      return 1;
    }
  }
  free(own.buf);
  return 0;
}

/* The next token of a property's name part, which ends with its line: a
 * token that starts a line is put back for what follows and -1 answered. */
static int item_token(Parse *p, int param_value) {
  int t = param_value ? scan_param_value(&p->s) : scan_normal(&p->s);
  if (!p->s.tok_line_start || t == TK_EOF) return t;
  scan_unread(&p->s);
  return -1;
}

static void parse_item(Parse *p) {
  const VoPropRow *row;
  VObject *prop = vo_new_grouped_prop(p->s.tok, &row);
  const char *const *fields = row ? row->fields : NULL;
  int b64 = 0, qp = 0;
  /* Object types are objects, never properties (the writer frames them). */
  int t = (row && (row->flags & VCPROP_OBJECT)) ? TK_BAD : item_token(p, 0);
  while (t == TK_SEMI) {
    t = item_token(p, 0);
    if (t != TK_NAME) goto bad;
    char *name = xdup(p->s.tok), *value = NULL;
    t = item_token(p, 0);
    if (t == TK_EQ) {
      t = item_token(p, 1);
      if (t != TK_NAME) {
        free(name);
        goto bad;
      }
      value = xdup(p->s.tok);
      t = item_token(p, 0);
    }
    add_param(p, prop, fields, name, value, &b64, &qp);
    free(name);
    free(value);
  }
  if (t != TK_COLON) goto bad;
  if (read_values(p, prop, fields, b64 ? ENC_BASE64 : qp ? ENC_QP : ENC_PLAIN)) {
    addVObjectProp(p->stack[p->depth - 1].obj, prop);
  } else {
    cleanVObject(prop); /* cut off by the end of input */
  }
  return;
bad:
  report(p, "parse error");
  cleanVObject(prop);
  if (t >= 0 && t != TK_EOF) scan_skip_line(&p->s);
}

/* ---- Entry points ------------------------------------------------------- */

static VObject *parse_bytes(const unsigned char *buf, size_t len, unsigned long progress_len) {
  Parse p;
  memset(&p, 0, sizeof p);
  p.handler = atomic_load(&error_handler);
  scan_init(&p.s, buf, len, progress_len);
  p.s.progress = atomic_load(&progress_handler);
  p.s.report = report;
  p.s.report_ctx = &p;
  for (int t; (t = scan_normal(&p.s)) != TK_EOF;) {
    if (t == TK_BEGIN) {
      begin_object(&p, p.s.kind);
    } else if (t == TK_END) {
      end_object(&p, p.s.kind);
    } else if (t == TK_NAME && p.depth) {
      parse_item(&p);
    } else {
      report(&p, "parse error");
      scan_skip_line(&p.s);
    }
  }
  if (p.depth) {
    report(&p, "parse error");
    cleanVObject(p.stack[0].obj);
  }
  scan_finish(&p.s);
  scan_free(&p.s);
  return p.head;
}

VObject *Parse_MIME(const char *input, unsigned long len) {
  if (!input) return NULL;
  return parse_bytes((const unsigned char *)input, len, len);
}

VObject *Parse_MIME_FromFile(FILE *file) {
  long start = ftell(file);
  size_t len = 0, cap = 0;
  unsigned char *buf = NULL;
  int complete = 0;
  for (;;) {
    if (len == cap) {
      size_t bigger_cap = cap ? cap * 2 : 4096;
      unsigned char *bigger = realloc(buf, bigger_cap);
      if (!bigger) break; /* not enough memory for the whole text */
      buf = bigger;
      cap = bigger_cap;
    }
    size_t n = fread(buf + len, 1, cap - len, file);
    len += n;
    if (n == 0) {
      complete = !ferror(file);
      break;
    }
  }
  VObject *result = complete ? parse_bytes(buf, len, ULONG_MAX) : NULL;
  free(buf);
  if (!result && start >= 0) fseek(file, start, SEEK_SET);
  return result;
}

VObject *Parse_MIME_FromFileName(const char *path) {
  FILE *file = fopen(path, "r");
  if (!file) {
    MimeErrorHandler handler = atomic_load(&error_handler);
    if (handler) {
      static const char format[] = "can't open file '%s' for reading\n";
      size_t size = strlen(path) + sizeof format;
      char *msg = malloc(size);
      if (msg) {
        snprintf(msg, size, format, path);
        handler(msg);
        free(msg);
      }
    }
    return NULL;
  }
  VObject *result = Parse_MIME_FromFile(file);
  fclose(file);
  return result;
}

void registerMimeErrorHandler(MimeErrorHandler handler) { atomic_store(&error_handler, handler); }

void registerMimeProgressHandler(MimeProgressHandler handler) { atomic_store(&progress_handler, handler); }

const char *Parse_Debug(const char *s) { return s; }
