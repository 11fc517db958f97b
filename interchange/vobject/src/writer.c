/* The text writer. Every decision that changes how the parser would read a
 * line (encodings, escapes, what can be written at all) is taken before the
 * line is written, so a property is written whole or not at all. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vo_internal.h"
#include "vobject/writer.h"

/* ---- Output buffer ------------------------------------------------------ */

typedef struct Out {
  char *buf;
  unsigned long len, cap;
  int failed, growing;
} Out;

/* Stores a byte while one byte stays free for the terminating NUL. */
static void out_byte(Out *o, int c) {
  if (o->failed) return;
  if (o->len + 1 >= o->cap) {
    unsigned long cap = o->cap ? o->cap * 2 : 256;
    char *bigger = o->growing ? realloc(o->buf, cap) : NULL;
    if (!bigger) {
      if (o->growing) free(o->buf);
      if (o->growing) o->buf = NULL;
      o->failed = 1;
      return;
    }
    o->buf = bigger;
    o->cap = cap;
  }
  o->buf[o->len++] = (char)c;
}

/* Every LF goes out as CR LF. */
static void out_char(Out *o, int c) {
  if (c == '\n') out_byte(o, '\r');
  out_byte(o, c);
}

static void out_str(Out *o, const char *s) {
  while (*s) out_char(o, (unsigned char)*s++);
}

static void out_hex(Out *o, unsigned char c) {
  static const char digits[] = "0123456789ABCDEF";
  out_byte(o, '=');
  out_byte(o, digits[c >> 4]);
  out_byte(o, digits[c & 15]);
}

/* ---- What the parser can read ------------------------------------------ */

static int is_blank(int c) { return c == ' ' || c == '\t'; }

/* Characters that end a name or word for the parser. */
static int ends_word(int c) { return c == '\t' || c == '\r' || c == '\n' || c == ';' || c == ':' || c == '='; }

static int plain_word(const char *s, int allow_dot) {
  for (; *s; ++s)
    if (ends_word((unsigned char)*s) || (!allow_dot && *s == '.')) return 0;
  return 1;
}

static int is_named(VObject *o, const char *name) { return o->id && vo_casecmp(o->id, name) == 0; }

/* Trailing blanks aside, is s "begin" or "end"? */
static int begin_or_end_word(const char *s) {
  size_t n = strlen(s);
  while (n && s[n - 1] == ' ') --n;
  return (n == 5 && vo_ncasecmp(s, "begin", 5) == 0) || (n == 3 && vo_ncasecmp(s, "end", 3) == 0);
}

/* Would the parser, reading s right after "begin:" or "end:", take it for
 * an object word (the word up to a tab, line end, ";", ":" or "=", shorter
 * than 32 characters, trailing blanks aside)? */
static int reads_as_object_word(const char *s) {
  static const char *const words[] = {"vcalendar", "vcard", "vevent", "vtodo"};
  while (is_blank((unsigned char)*s)) ++s;
  size_t n = 0;
  while (s[n] && !ends_word((unsigned char)s[n]) && n < 32) ++n;
  if (n >= 32) return 0;
  while (n && is_blank((unsigned char)s[n - 1])) --n;
  for (size_t i = 0; i < 4; ++i)
    if (strlen(words[i]) == n && vo_ncasecmp(s, words[i], n) == 0) return 1;
  return 0;
}

/* The parser's rule: a parameter declares base64 when its name or value is
 * BASE64, otherwise quoted-printable when either is QUOTED-PRINTABLE. */
enum { DECLARES_NONE, DECLARES_BASE64, DECLARES_QP };

static int declaration(const char *name, const char *value) {
  const char *n = vo_canonical(name), *v = value ? vo_canonical(value) : NULL;
  if (vo_casecmp(n, VCBase64Prop) == 0 || (v && vo_casecmp(v, VCBase64Prop) == 0)) return DECLARES_BASE64;
  if (vo_casecmp(n, VCQuotedPrintableProp) == 0 || (v && vo_casecmp(v, VCQuotedPrintableProp) == 0))
    return DECLARES_QP;
  return DECLARES_NONE;
}

/* A node's value as text: strings (narrowed) and numbers; null otherwise. */
static char *value_text(VObject *o) {
  char number[32];
  switch (o->valType) {
    case VCVT_STRINGZ:
    case VCVT_USTRINGZ: return vo_text_value(o);
    case VCVT_UINT: snprintf(number, sizeof number, "%u", o->val.i); return dupStr(number, 0);
    case VCVT_ULONG: snprintf(number, sizeof number, "%lu", o->val.l); return dupStr(number, 0);
    default: return NULL;
  }
}

/* ---- Values ------------------------------------------------------------- */

/* A value segment: one field, or a property's own value (a ";" list). */
typedef struct Segment {
  char *text; /* null or empty: nothing */
  int own;    /* a ";" in the text may separate list parts */
  int followed; /* a ";" separator follows */
} Segment;

/* Would a bare ";" at s[i] of an own value read back as itself? */
static int bare_separator(const char *s, size_t i, size_t n) {
  return i > 0 && s[i - 1] != ';' && s[i - 1] != '\\' && i + 1 < n && s[i + 1] != ';' &&
         !is_blank((unsigned char)s[i + 1]);
}

static int needs_qp(const Segment *seg) {
  const char *s = seg->text;
  if (!s || !*s) return 0;
  if (is_blank((unsigned char)s[0])) return 1; /* the parser drops blanks that start a value */
  if (seg->followed && s[strlen(s) - 1] == '\\') return 1; /* "\;" would read as ";" */
  return strpbrk(s, "\r\n") != NULL;
}

static void write_segment(Out *o, const Segment *seg, int qp, int encode_first) {
  const char *s = seg->text;
  if (!s) return;
  size_t n = strlen(s);
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = (unsigned char)s[i];
    if (qp && (c < 0x20 || c == '=' || (i == 0 && (is_blank(c) || encode_first)) ||
               (c == '\\' && i + 1 == n && seg->followed))) {
      out_hex(o, c);
      if (c == '\n' && i + 1 < n) { /* soft line break */
        out_byte(o, '=');
        out_char(o, '\n');
      }
    } else if (c == ';' && !(seg->own && bare_separator(s, i, n))) {
      out_byte(o, '\\');
      out_byte(o, ';');
    } else {
      out_byte(o, c);
    }
  }
}

static const char b64_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

static void write_base64(Out *o, const unsigned char *data, unsigned long size) {
  if (!data || size == 0) {
    out_char(o, '\n');
    return;
  }
  int groups = 0;
  for (unsigned long i = 0; i < size; i += 3) {
    unsigned long rest = size - i;
    unsigned long bits = (unsigned long)data[i] << 16 | (rest > 1 ? (unsigned long)data[i + 1] << 8 : 0) |
                         (rest > 2 ? data[i + 2] : 0);
    if (groups == 0) out_str(o, "    ");
    out_byte(o, b64_alphabet[bits >> 18 & 63]);
    out_byte(o, b64_alphabet[bits >> 12 & 63]);
    out_byte(o, rest > 1 ? b64_alphabet[bits >> 6 & 63] : '=');
    out_byte(o, rest > 2 ? b64_alphabet[bits & 63] : '=');
    if (++groups == 16 || rest <= 3) {
      out_char(o, '\n');
      groups = 0;
    }
  }
  out_char(o, '\n');
}

static unsigned long raw_size(VObject *prop) {
  VObject *size = isAPropertyOf(prop, VCDataSizeProp);
  if (!size) return 0;
  if (size->valType == VCVT_ULONG) return size->val.l;
  if (size->valType == VCVT_UINT) return size->val.i;
  return 0;
}

/* ---- Properties --------------------------------------------------------- */

typedef struct Param {
  VObject *node;
  char *value; /* the value word, or null */
  int declares;
  int skip;
} Param;

/* One property line, prepared before anything is written. */
typedef struct Line {
  char **groups; /* group names, nearest first */
  size_t group_count;
  Param *params;
  size_t param_count;
  Segment *segs;
  size_t seg_count;
} Line;

static void free_line(Line *l) {
  for (size_t i = 0; i < l->group_count; ++i) free(l->groups[i]);
  for (size_t i = 0; i < l->param_count; ++i) free(l->params[i].value);
  for (size_t i = 0; i < l->seg_count; ++i) free(l->segs[i].text);
  free(l->groups);
  free(l->params);
  free(l->segs);
}

static void *grow(void *array, size_t count, size_t *cap, size_t size) {
  if (count < *cap) return array;
  size_t n = *cap ? *cap * 2 : 4;
  void *bigger = realloc(array, n * size);
  if (!bigger) abort();
  *cap = n;
  return bigger;
}

/* The group names, nearest first; answers 0 when the grouped name would not
 * read back as it is. */
static int collect_groups(VObject *prop, Line *l) {
  size_t cap = 0;
  for (VObject *g = isAPropertyOf(prop, VCGroupingProp); g; g = isAPropertyOf(g, VCGroupingProp)) {
    l->groups = grow(l->groups, l->group_count, &cap, sizeof *l->groups);
    char *text = vo_text_value(g);
    l->groups[l->group_count++] = text ? text : dupStr("", 0);
    if (!l->groups[l->group_count - 1] || !plain_word(l->groups[l->group_count - 1], 0)) return 0;
  }
  const char *first = l->group_count ? l->groups[l->group_count - 1] : prop->id;
  if (!plain_word(prop->id, 0)) return 0;
  return vo_isalpha((unsigned char)*first);
}

static int is_field(const char *const *fields, VObject *child) {
  for (; fields && *fields; ++fields)
    if (is_named(child, *fields)) return 1;
  return 0;
}

/* The children written as parameters, with their value words. */
static void collect_params(VObject *prop, const char *const *fields, Line *l) {
  size_t cap = 0;
  VObjectIterator it;
  initPropIterator(&it, prop);
  while (moreIteration(&it)) {
    VObject *child = nextVObject(&it);
    if (!child->id || is_named(child, VCGroupingProp) || is_field(fields, child)) continue;
    if (vo_prop_flags(child->id) & VCPROP_NOTWRITTEN) continue;
    if (!vo_isalpha((unsigned char)child->id[0]) || !plain_word(child->id, 1)) continue;
    if (child->valType == VCVT_RAW || child->valType == VCVT_VOBJECT) continue;
    char *value = value_text(child);
    if (value && !*value) { /* an empty value is no value */
      free(value);
      value = NULL;
    }
    if (value && (is_blank((unsigned char)value[0]) || !plain_word(value, 1))) {
      free(value); /* not a word the parser can read back */
      continue;
    }
    l->params = grow(l->params, l->param_count, &cap, sizeof *l->params);
    l->params[l->param_count++] = (Param){child, value, declaration(child->id, value), 0};
  }
}

static void add_segment(Line *l, size_t *cap, char *text, int own) {
  l->segs = grow(l->segs, l->seg_count, cap, sizeof *l->segs);
  if (l->seg_count) l->segs[l->seg_count - 1].followed = 1;
  l->segs[l->seg_count++] = (Segment){text, own, 0};
}

/* The value segments: fields up to the last present one (all of them when
 * the property also has an own value), then the own value. */
static void collect_segments(VObject *prop, const char *const *fields, Line *l) {
  size_t cap = 0;
  char *own = value_text(prop);
  if (own && !*own) {
    free(own);
    own = NULL;
  }
  size_t count = 0, last = 0;
  for (; fields && fields[count]; ++count)
    if (isAPropertyOf(prop, fields[count])) last = count + 1;
  if (own) last = count;
  for (size_t i = 0; i < last; ++i) {
    VObject *field = isAPropertyOf(prop, fields[i]);
    add_segment(l, &cap, field ? value_text(field) : NULL, 0);
  }
  if (own) add_segment(l, &cap, own, 1);
}

static void write_property(Out *o, VObject *prop) {
  Line l = {0};
  if (!prop->id || !collect_groups(prop, &l)) {
    free_line(&l);
    return;
  }
  const VoPropRow *row = vo_find_row(prop->id);
  const char *const *fields = row ? row->fields : NULL;
  int raw = prop->valType == VCVT_RAW;
  collect_params(prop, fields, &l);
  if (!raw) collect_segments(prop, fields, &l);

  /* Encodings: raw data must be declared base64; text must not be, and is
   * quoted-printable when declared so or when it cannot be written bare. */
  int has_text = 0, base64 = 0, qp = 0, encode_first = 0, lead_separator = 0;
  for (size_t i = 0; i < l.seg_count; ++i) has_text |= l.segs[i].text && *l.segs[i].text;
  for (size_t i = 0; i < l.param_count; ++i) {
    Param *p = &l.params[i];
    if (p->declares == DECLARES_BASE64 && has_text) p->skip = 1;
    base64 |= p->declares == DECLARES_BASE64 && !p->skip;
    qp |= p->declares == DECLARES_QP;
  }
  int qp_declared = qp;
  for (size_t i = 0; i < l.seg_count; ++i) qp |= needs_qp(&l.segs[i]);
  /* A name "begin" or "end" right before the ":" followed by an object word
   * would read as an object line. An own value then starts with an empty
   * list part (which reads as nothing); fields have their first character
   * encoded. */
  const char *before_colon = l.group_count ? NULL : prop->id;
  for (size_t i = 0; i < l.param_count; ++i)
    if (!l.params[i].skip) before_colon = l.params[i].value ? NULL : l.params[i].node->id;
  if (before_colon && begin_or_end_word(before_colon) && l.seg_count && l.segs[0].text) {
    Out first = {NULL, 0, 0, 0, 1};
    write_segment(&first, &l.segs[0], qp, 0);
    out_byte(&first, 0);
    if (first.failed || reads_as_object_word(first.buf)) {
      if (l.segs[0].own) lead_separator = 1;
      else qp = encode_first = 1;
    }
    free(first.buf);
  }

  for (size_t i = l.group_count; i-- > 0;) {
    out_str(o, l.groups[i]);
    out_byte(o, '.');
  }
  out_str(o, prop->id);
  for (size_t i = 0; i < l.param_count; ++i) {
    if (l.params[i].skip) continue;
    out_byte(o, ';');
    out_str(o, l.params[i].node->id);
    if (l.params[i].value) {
      out_byte(o, '=');
      out_str(o, l.params[i].value);
    }
  }
  if (raw && !base64) out_str(o, ";" VCEncodingProp "=" VCBase64Prop);
  if (qp && !qp_declared && has_text) out_str(o, ";" VCEncodingProp "=" VCQuotedPrintableProp);
  out_byte(o, ':');
  if (lead_separator) out_byte(o, ';');
  if (raw) {
    out_char(o, '\n');
    write_base64(o, prop->val.any, raw_size(prop));
  }
  for (size_t i = 0; i < l.seg_count; ++i) {
    if (i) out_byte(o, ';');
    write_segment(o, &l.segs[i], qp, encode_first && i == 0);
  }
  out_char(o, '\n');
  free_line(&l);
}

/* ---- Objects ------------------------------------------------------------ */

/* Objects the parser reads: VCARD and VCALENDAR at the top, VEVENT and VTODO
 * inside a VCALENDAR. */
static int readable_object(VObject *obj, VObject *parent) {
  if (!parent) return is_named(obj, VCCardProp) || is_named(obj, VCCalProp);
  return is_named(parent, VCCalProp) && (is_named(obj, VCEventProp) || is_named(obj, VCTodoProp));
}

static void write_object(Out *o, VObject *obj) {
  out_str(o, "BEGIN:");
  out_str(o, obj->id);
  out_char(o, '\n');
  VObjectIterator it;
  initPropIterator(&it, obj);
  while (moreIteration(&it)) {
    VObject *child = nextVObject(&it);
    if (vo_prop_flags(child->id) & VCPROP_OBJECT) {
      if (readable_object(child, obj)) write_object(o, child); /* two levels at most */
    } else {
      write_property(o, child);
    }
  }
  out_str(o, "END:");
  out_str(o, obj->id);
  out_char(o, '\n');
}

static char *write_list(char *s, unsigned long *len, VObject *list, int all) {
  Out o = {s, 0, s ? (len ? *len : 0) : 0, 0, s == NULL};
  for (; list; list = all ? list->next : NULL)
    if (readable_object(list, NULL)) write_object(&o, list);
  if (!o.failed && !o.buf) { /* nothing written into a growing buffer */
    o.buf = malloc(1);
    o.cap = 1;
    if (!o.buf) o.failed = 1;
  }
  if (!o.failed && o.len >= o.cap) o.failed = 1; /* no room for the NUL */
  if (len) *len = o.len;
  if (o.failed) {
    if (o.growing) free(o.buf);
    return NULL;
  }
  o.buf[o.len] = '\0';
  return o.buf;
}

char *writeMemVObject(char *s, unsigned long *len, VObject *o) { return write_list(s, len, o, 0); }

char *writeMemVObjects(char *s, unsigned long *len, VObject *list) { return write_list(s, len, list, 1); }
