/* Private layout of VObject and helpers shared by the library's files. */
#ifndef VOBJECT_VO_INTERNAL_H
#define VOBJECT_VO_INTERNAL_H

#include <stddef.h>

#include "vobject/vobject.h"

/* The library exports its public API only; helpers shared between its files
 * stay inside it. */
#define VO_HIDDEN __attribute__((visibility("hidden")))

struct VObject {
  VObject *next;  /* next object of a top-level list; sibling link in a child circle */
  const char *id; /* interned name or null */
  VObject *prop;  /* the LAST child; its next names the first; null without children */
  unsigned short valType;
  union {
    const char *strs;
    const char16_t *ustrs;
    unsigned int i;
    unsigned long l;
    void *any;
    VObject *vobj;
  } val;
};

/* A row of the property table. */
typedef struct VoPropRow {
  const char *name;
  const char *alias;
  const char *const *fields;
  unsigned flags;
} VoPropRow;

/* The first row whose name equals name case-insensitively, or null. */
VO_HIDDEN const VoPropRow *vo_find_row(const char *name);
/* The row's flags for name (0 without a row or for null). */
VO_HIDDEN unsigned vo_prop_flags(const char *name);
/* Canonical form of name without interning it: alias, row name or name. */
VO_HIDDEN const char *vo_canonical(const char *name);

/* ASCII-only case rules, independent of the locale. */
static inline int vo_tolower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

static inline int vo_isalpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

static inline int vo_casecmp(const char *a, const char *b) {
  for (;; ++a, ++b) {
    int ca = vo_tolower((unsigned char)*a), cb = vo_tolower((unsigned char)*b);
    if (ca != cb || !ca) return ca - cb;
  }
}

VO_HIDDEN int vo_ncasecmp(const char *a, const char *b, size_t n);

/* A property detached from any parent, built from a dotted name as addGroup
 * builds it; *row receives the property-table row of its name (or null). */
VO_HIDDEN VObject *vo_new_grouped_prop(const char *dotted, const VoPropRow **row);

/* The node's text value as a new 8-bit string (type 1 copied, type 2
 * narrowed), or null for any other type or when memory is short. */
VO_HIDDEN char *vo_text_value(VObject *o);

#endif /* VOBJECT_VO_INTERNAL_H */
