/* VObject nodes: construction, values, children, iteration and cleaning. */
#include <stdlib.h>
#include <string.h>

#include "vo_internal.h"

/* ---- Nodes and names ---------------------------------------------------- */

VObject *newVObject_(const char *name) {
  VObject *o = calloc(1, sizeof *o);
  if (!o) abort(); /* the constructors assume memory */
  /* The pointer is kept as given, without interning. deleteVObject later hands it to unUseStr, so
     pass a name obtained from lookupStr. */
  o->id = name;
  return o;
}

VObject *newVObject(const char *name) { return newVObject_(lookupStr(name)); }

/* Releases only the name and the node itself; cleanVObject deals with value and children before it
   calls this. */
void deleteVObject(VObject *o) {
  if (!o) return;
  unUseStr(o->id);
  free(o);
}

const char *vObjectName(VObject *o) { return o->id; }

void setVObjectName(VObject *o, const char *name) { o->id = name; }

/* ---- Values ------------------------------------------------------------- */

/* Frees an old 8-bit or 16-bit string value unless it is `keep`. */
static void drop_string_value(VObject *o, const void *keep) {
  /* Storing the pointer the node already holds must not free it first, hence the test against
     keep. */
  if ((o->valType == VCVT_STRINGZ || o->valType == VCVT_USTRINGZ) && o->val.any != keep)
    free(o->val.any);
}

const char *vObjectStringZValue(VObject *o) { return o->val.strs; }

void setVObjectStringZValue_(VObject *o, const char *s) {
  drop_string_value(o, s);
  o->val.strs = s;
  o->valType = VCVT_STRINGZ;
}

void setVObjectStringZValue(VObject *o, const char *s) { setVObjectStringZValue_(o, dupStr(s, 0)); }

const char16_t *vObjectUStringZValue(VObject *o) { return o->val.ustrs; }

void setVObjectUStringZValue_(VObject *o, const char16_t *s) {
  drop_string_value(o, s);
  o->val.ustrs = s;
  o->valType = VCVT_USTRINGZ;
}

void setVObjectUStringZValue(VObject *o, const char16_t *s) {
  char16_t *copy = NULL;
  if (s) {
    size_t n = uStrLen(s) + 1;
    copy = malloc(n * sizeof *copy);
    if (copy) memcpy(copy, s, n * sizeof *copy);
  }
  /* The old string is freed only here, after the copy, so s may be the node's own current value. */
  setVObjectUStringZValue_(o, copy);
}

unsigned int vObjectIntegerValue(VObject *o) { return o->val.i; }

void setVObjectIntegerValue(VObject *o, unsigned int i) {
  o->val.i = i;
  o->valType = VCVT_UINT;
}

unsigned long vObjectLongValue(VObject *o) { return o->val.l; }

void setVObjectLongValue(VObject *o, unsigned long l) {
  o->val.l = l;
  o->valType = VCVT_ULONG;
}

void *vObjectAnyValue(VObject *o) { return o->val.any; }

void setVObjectAnyValue(VObject *o, void *t) {
  o->val.any = t;
  o->valType = VCVT_RAW;
}

VObject *vObjectVObjectValue(VObject *o) { return o->val.vobj; }

void setVObjectVObjectValue(VObject *o, VObject *p) {
  o->val.vobj = p;
  o->valType = VCVT_VOBJECT;
}

int vObjectValueType(VObject *o) { return o->valType; }

VObject *setValueWithSize_(VObject *prop, void *val, unsigned long size) {
  setVObjectAnyValue(prop, val);
  /* A raw pointer carries no length, so the byte count lives in a child property, where the writer
     looks it up. */
  setVObjectLongValue(addProp(prop, VCDataSizeProp), size);
  return prop;
}

VObject *setValueWithSize(VObject *prop, void *val, unsigned long size) {
  /* malloc(0) may return null, so at least one byte is requested and null can only mean failure,
     which is then recorded as size 0. */
  void *copy = malloc(size ? size : 1);
  if (copy && size) memcpy(copy, val, size);
  if (!copy) size = 0;
  return setValueWithSize_(prop, copy, size);
}

/* ---- Children and lists ------------------------------------------------- */

VObject *addVObjectProp(VObject *o, VObject *p) {
  /* prop names the last child, so appending needs no walk. Adding A links A to itself; adding B
     then links B to A and A to B, with prop at B. The old next of p is overwritten, so p must not
     still sit in another list. */
  if (o->prop) {
    p->next = o->prop->next;
    o->prop->next = p;
  } else {
    p->next = p;
  }
  o->prop = p;
  return p;
}

VObject *addProp(VObject *o, const char *id) { return addVObjectProp(o, newVObject(id)); }

VObject *addProp_(VObject *o, const char *id) { return addVObjectProp(o, newVObject_(id)); }

VObject *addPropValue(VObject *o, const char *p, const char *v) {
  VObject *child = addProp(o, p);
  setVObjectUStringZValue_(child, fakeUnicode(v, NULL));
  return child;
}

VObject *addPropSizedValue_(VObject *o, const char *p, const char *v, unsigned long size) {
  /* The node takes over v, and cleanVObject frees it, so it must come from malloc. */
  return setValueWithSize_(addProp(o, p), (void *)v, size);
}

VObject *addPropSizedValue(VObject *o, const char *p, const char *v, unsigned long size) {
  return setValueWithSize(addProp(o, p), (void *)v, size);
}

VObject *vo_new_grouped_prop(const char *dotted, const VoPropRow **row) {
  const char *dot = strrchr(dotted, '.');
  const char *name = dot ? dot + 1 : dotted;
  *row = vo_find_row(name);
  VObject *prop = newVObject_(lookupStr(*row ? ((*row)->alias ? (*row)->alias : (*row)->name) : name));
  /* Groups from the nearest outwards, each a "Grouping" child of the last. */
  VObject *parent = prop;
  /* Works leftwards from the last dot. For "a.b.TEL" the first pass adds Grouping "b" under the
     property, the second adds Grouping "a" under that one. */
  while (dot) {
    const char *start = dot;
    while (start > dotted && start[-1] != '.') --start;
    size_t len = (size_t)(dot - start); /* may be 0: not dupStr's "whole string" */
    char *group = malloc(len + 1);
    if (!group) abort();
    memcpy(group, start, len);
    group[len] = '\0';
    const char *canonical = lookupProp_(group);
    parent = addProp(parent, VCGroupingProp);
    setVObjectStringZValue(parent, canonical);
    unUseStr(canonical);
    free(group);
    dot = start > dotted ? start - 1 : NULL;
  }
  return prop;
}

VObject *addGroup(VObject *o, const char *g) {
  const VoPropRow *row;
  VObject *prop = vo_new_grouped_prop(g, &row);
  /* Side effect on a global: it becomes null when no row matches or the row has no fields. */
  fieldedProp = row ? row->fields : NULL;
  return addVObjectProp(o, prop);
}

void addList(VObject **o, VObject *p) {
  p->next = NULL;
  if (!*o) {
    *o = p;
    return;
  }
  VObject *tail = *o;
  while (tail->next) tail = tail->next;
  tail->next = p;
}

VObject *nextVObjectInList(VObject *o) { return o->next; }

void initPropIterator(VObjectIterator *i, VObject *o) {
  /* start is the last child and a null next means not yet begun, so the first step yields
     start->next, the first child. */
  i->start = o->prop;
  i->next = NULL;
}

void initVObjectIterator(VObjectIterator *i, VObject *o) {
  i->start = o->next;
  i->next = NULL;
}

/* Children form a circle that leads back to start. A plain next-chain
 * (initVObjectIterator) ends in null instead: the walk ends before it. */
int moreIteration(VObjectIterator *i) {
  /* With children A, B, C start is C: the walk yields A, B, C and stops once next has reached
     start. Without children start is null. */
  if (!i->start || i->next == i->start) return 0;
  return (i->next ? i->next->next : i->start->next) != NULL;
}

VObject *nextVObject(VObjectIterator *i) {
  /* Call only after moreIteration answered nonzero, since start is dereferenced unchecked. */
  i->next = i->next ? i->next->next : i->start->next;
  return i->next;
}

VObject *isAPropertyOf(VObject *o, const char *id) {
  VObjectIterator i;
  initPropIterator(&i, o);
  while (moreIteration(&i)) {
    VObject *each = nextVObject(&i);
    if (each->id && id && vo_casecmp(each->id, id) == 0) return each;
  }
  return NULL;
}

int getPropCount(VObject *o) {
  int n = 0;
  VObjectIterator i;
  initPropIterator(&i, o);
  while (moreIteration(&i)) {
    nextVObject(&i);
    ++n;
  }
  return n;
}

/* ---- Cleaning ----------------------------------------------------------- */

/* Nodes waiting to be freed are chained through their own next field, so
 * any depth is cleaned without recursion and without extra memory. */
void cleanVObject(VObject *o) {
  if (!o) return;
  VObject *pending = o;
  /* Keeps the siblings of o out of the cleanup. Nothing unlinks o from a parent's circle, so o
     must not still be a child there. */
  o->next = NULL;
  while (pending) {
    VObject *n = pending;
    pending = n->next;
    if (n->prop) { /* open the circle and put the children first */
      VObject *first = n->prop->next;
      /* With children A, B, C and X pending, C's link back to A is turned to X, so the queue reads
         A, B, C, X. */
      n->prop->next = pending;
      pending = first;
    }
    switch (n->valType) {
      case VCVT_STRINGZ:
      case VCVT_USTRINGZ:
      case VCVT_RAW: free(n->val.any); break;
      case VCVT_VOBJECT:
        /* A nested object is owned by the node. Its next is overwritten, so it is queued without
           any list mates. */
        if (n->val.vobj) {
          n->val.vobj->next = pending;
          pending = n->val.vobj;
        }
        break;
      default: break;
    }
    deleteVObject(n);
  }
}

void cleanVObjects(VObject *list) {
  while (list) {
    /* cleanVObject clears next and frees the node, so the link is read beforehand. */
    VObject *next = list->next;
    cleanVObject(list);
    list = next;
  }
}
