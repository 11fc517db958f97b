/* vObject: the in-memory tree of vCard 2.1 and vCalendar 1.0 text.
 *
 * A node (VObject) is an object (VCARD, VCALENDAR, VEVENT, VTODO), a property
 * of an object or a parameter of a property: a named node with an optional
 * value and a list of children kept in insertion order. Names are interned in
 * a process-wide string table; a fixed property table gives the canonical form
 * of known names, their aliases, the field names of structured properties
 * (N, ADR, ORG and the four alarms) and two flags.
 *
 * Groups: a property written g1.g2.NAME is stored as NAME with a child
 * "Grouping" whose 8-bit value is the nearest group (g2); that child has a
 * "Grouping" child with the next group outwards (g1), and so on.
 *
 * Ownership: a top-level object owns its whole tree; cleanVObject frees a
 * node with its children and its value. Every node holds one reference on its
 * interned name. Value setters that take a pointer "_" form take over a heap
 * block allocated with malloc.
 *
 * Thread safety: the library is re-entrant. The string table is guarded by
 * one process-wide mutex held only inside lookupStr, unUseStr and
 * cleanStrTbl; fieldedProp is per thread; the property table is constant.
 * One tree must be used by one thread at a time; different trees may be
 * built, parsed, written and cleaned in different threads at once.
 *
 * Allocation failures: dupStr answers null; the other constructors assume
 * that memory is available and abort the process when it is not.
 */
#ifndef VOBJECT_VOBJECT_H
#define VOBJECT_VOBJECT_H

#include <stddef.h>
#include <stdio.h>

#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VObject VObject;

/* Iteration over a node's children in insertion order:
 *   VObjectIterator i; initPropIterator(&i, o);
 *   while (moreIteration(&i)) { VObject *each = nextVObject(&i); ... }
 * Children must not be added or removed while an iterator runs over them. */
typedef struct VObjectIterator {
  VObject *start; /* the last child (the list's own pointer) */
  VObject *next;  /* the child returned last, null before the first */
} VObjectIterator;

/* Value types (vObjectValueType). */
#define VCVT_NOVALUE 0  /* no value */
#define VCVT_STRINGZ 1  /* 8-bit NUL-terminated heap string, freed with the node */
#define VCVT_USTRINGZ 2 /* 16-bit 0-terminated heap string, freed with the node */
#define VCVT_UINT 3     /* unsigned int */
#define VCVT_ULONG 4    /* unsigned long */
#define VCVT_RAW 5      /* heap bytes, length in the child "DATASIZE"; freed with the node */
#define VCVT_VOBJECT 6  /* a nested VObject, cleaned with the node */

/* Property table flags. */
#define VCPROP_OBJECT 1    /* an object type, written with BEGIN and END */
#define VCPROP_NOTWRITTEN 2 /* a parameter the writer leaves out (DATASIZE) */

/* Well-known names. */
#define VCGroupingProp "Grouping"
#define VCDataSizeProp "DATASIZE"
#define VCCardProp "VCARD"
#define VCCalProp "VCALENDAR"
#define VCEventProp "VEVENT"
#define VCTodoProp "VTODO"
#define VCEncodingProp "ENCODING"
#define VCQuotedPrintableProp "QUOTED-PRINTABLE"
#define VCBase64Prop "BASE64"

/* ---- Nodes and names ---------------------------------------------------- */

/* A new node named by the interned copy of name (lookupStr); no value, no
 * children, next null. A null name gives a node without a name. */
VObject *newVObject(const char *name);
/* The same with an already interned name, whose reference the node takes. */
VObject *newVObject_(const char *name);
/* Releases the node's name and frees the node only (not its children or value). */
void deleteVObject(VObject *o);

const char *vObjectName(VObject *o);
/* Replaces the name pointer; reference counts are not touched. */
void setVObjectName(VObject *o, const char *name);

/* A heap copy of size bytes of s plus a terminating NUL; size 0 copies the
 * whole string. Null when s is null or memory is short. Free with deleteStr. */
char *dupStr(const char *s, size_t size);
void deleteStr(const char *p);

/* The interned copy of s: an entry equal to s (case-insensitively, within
 * the string's bucket) gains one reference and is returned; otherwise a copy
 * is added with one reference. Null for null. */
const char *lookupStr(const char *s);
/* Drops one reference of the entry equal to s; at 0 the entry is freed. */
void unUseStr(const char *s);
/* Frees every entry. Only for a process that holds no tree at all. */
void cleanStrTbl(void);

/* The interned canonical name of str: the alias of the first property-table
 * row whose name equals str (case-insensitively), else that row's name, else
 * str itself. lookupProp also sets fieldedProp to that row's field list
 * (null when no row matched); lookupProp_ leaves it alone. */
const char *lookupProp(const char *str);
const char *lookupProp_(const char *str);

/* Field names of the row found by this thread's last lookupProp (or
 * addGroup), null-terminated; null when that name had no row or no fields. */
#ifdef __cplusplus
extern thread_local const char *const *fieldedProp;
#else
extern _Thread_local const char *const *fieldedProp;
#endif

/* ---- Values ------------------------------------------------------------- */

/* Every setter sets the value type. The string setters free an old 8-bit or
 * 16-bit string value after taking the new one; the other setters free
 * nothing. */
const char *vObjectStringZValue(VObject *o);
void setVObjectStringZValue(VObject *o, const char *s);  /* stores a copy */
void setVObjectStringZValue_(VObject *o, const char *s); /* takes over s */
const char16_t *vObjectUStringZValue(VObject *o);
void setVObjectUStringZValue(VObject *o, const char16_t *s);  /* stores a copy */
void setVObjectUStringZValue_(VObject *o, const char16_t *s); /* takes over s */
unsigned int vObjectIntegerValue(VObject *o);
void setVObjectIntegerValue(VObject *o, unsigned int i);
unsigned long vObjectLongValue(VObject *o);
void setVObjectLongValue(VObject *o, unsigned long l);
void *vObjectAnyValue(VObject *o);
void setVObjectAnyValue(VObject *o, void *t); /* raw bytes, taken over */
VObject *vObjectVObjectValue(VObject *o);
void setVObjectVObjectValue(VObject *o, VObject *p); /* taken over */
int vObjectValueType(VObject *o);

/* Sets a raw value (taken over) and adds a child "DATASIZE" holding size. */
VObject *setValueWithSize_(VObject *prop, void *val, unsigned long size);
/* The same with a copy of size bytes (size 0 when the copy failed). */
VObject *setValueWithSize(VObject *prop, void *val, unsigned long size);

/* ---- Children and lists ------------------------------------------------- */

/* Appends p to o's children; answers p. */
VObject *addVObjectProp(VObject *o, VObject *p);
/* A new child named id (interned with lookupStr) appended to o. */
VObject *addProp(VObject *o, const char *id);
/* The same with an interned id whose reference the child takes. */
VObject *addProp_(VObject *o, const char *id);
/* A new child named p whose value is v as a 16-bit string (fakeUnicode). */
VObject *addPropValue(VObject *o, const char *p, const char *v);
/* A new child named p with raw value v (taken over) and its "DATASIZE". */
VObject *addPropSizedValue_(VObject *o, const char *p, const char *v, unsigned long size);
/* The same with a copy of the bytes. */
VObject *addPropSizedValue(VObject *o, const char *p, const char *v, unsigned long size);
/* A new property from a dotted name: the part after the last "." becomes the
 * property (canonical, lookupProp, so fieldedProp is set for it) and each
 * group, nearest first, a "Grouping" child of the one before. */
VObject *addGroup(VObject *o, const char *g);

/* Appends p (its next set to null) to the next-chain that starts at *o. */
void addList(VObject **o, VObject *p);
VObject *nextVObjectInList(VObject *o);

void initPropIterator(VObjectIterator *i, VObject *o);
/* An iterator whose start is o's next field instead of its children. */
void initVObjectIterator(VObjectIterator *i, VObject *o);
int moreIteration(VObjectIterator *i);
VObject *nextVObject(VObjectIterator *i);

/* The first child (insertion order) named id, case-insensitively; else null. */
VObject *isAPropertyOf(VObject *o, const char *id);
int getPropCount(VObject *o);

/* ---- Cleaning ----------------------------------------------------------- */

/* Frees o, all its children and its value; null does nothing. o's next
 * chain is left alone. Works without recursion, whatever the depth. */
void cleanVObject(VObject *o);
/* Cleans every object of the next-chain that starts at list. */
void cleanVObjects(VObject *list);

/* ---- Text helpers ------------------------------------------------------- */

/* A new 16-bit copy of the 8-bit text: each byte widened, LF as U+2028 and
 * CR as U+2029. *bytes (when given) receives (length + 1) * 2. */
char16_t *fakeUnicode(const char *ps, size_t *bytes);
/* A new 8-bit copy: U+2028 as LF, U+2029 as CR, the low byte of every other
 * code unit. Free with deleteStr. */
char *fakeCString(const char16_t *u);
/* The number of code units before the terminating 0. */
size_t uStrLen(const char16_t *u);

/* ---- Debug printing ----------------------------------------------------- */

/* One line per node: 4 spaces per depth, the name, then, when the node has a
 * value (a type other than VCVT_NOVALUE), "=" and the value: the text in
 * double quotes with every line end inside followed by the indent of
 * depth + 2, "%d", "%ld", "[raw data]", "[vobject]" and a line end followed
 * by the nested object one level deeper, or "[unknown]"; then a line end and
 * every child one level deeper. A null node prints "[NULL]". */
void printVObject(FILE *fp, VObject *o);
/* Open path for writing, print the node (or every object of the list) and
 * close it; nothing happens when the file does not open. */
void printVObjectToFile(const char *path, VObject *o);
void printVObjectsToFile(const char *path, VObject *list);

#ifdef __cplusplus
}
#endif

#endif /* VOBJECT_VOBJECT_H */
