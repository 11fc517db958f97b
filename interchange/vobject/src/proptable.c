/* The fixed property table: canonical names, aliases, the fields of
 * structured properties and the object and not-written flags. Lookups are
 * case-insensitive and find the first row of a name, as a linear scan from
 * the top would; a hash index built once keeps them short. */
#include <pthread.h>
#include <stddef.h>

#include "vo_internal.h"

/* The field lists carry no length, so the closing NULL is what marks their end. Each name listed
   here and in the lists below also has a row of its own in the table. */
static const char *const aalarm_fields[] = {"RUNTIME", "SNOOZETIME", "REPEATCOUNT", "AUDIOCONTENT", NULL};
static const char *const dalarm_fields[] = {"RUNTIME", "SNOOZETIME", "REPEATCOUNT", "DISPLAYSTRING", NULL};
static const char *const malarm_fields[] = {"RUNTIME", "SNOOZETIME", "REPEATCOUNT", "EMAIL", "NOTE", NULL};
static const char *const palarm_fields[] = {"RUNTIME", "SNOOZETIME", "REPEATCOUNT", "PROCEDURENAME", NULL};
static const char *const adr_fields[] = {"BOX", "EXT ADD", "STREET", "L", "R", "PC", "C", NULL};
static const char *const n_fields[] = {"F", "G", "ADDN", "NPRE", "NSUF", NULL};
static const char *const org_fields[] = {"ORGNAME", "OUN", "OUN2", "OUN3", "OUN4", NULL};

/* vcPropertyTable, in table order; the row with a null name ends it. */
static const VoPropRow vcPropertyTable[] = {
    {"7BIT", NULL, NULL, 0},
    {"8BIT", NULL, NULL, 0},
    {"AALARM", NULL, aalarm_fields, 0},
    {"ADDN", NULL, NULL, 0},
    {"ADR", NULL, adr_fields, 0},
    {"AGENT", NULL, NULL, 0},
    {"AIFF", NULL, NULL, 0},
    {"AOL", NULL, NULL, 0},
    {"APPLELINK", NULL, NULL, 0},
    {"ATTACH", NULL, NULL, 0},
    {"ATTENDEE", NULL, NULL, 0},
    {"ATTMAIL", NULL, NULL, 0},
    {"AUDIOCONTENT", NULL, NULL, 0},
    {"AVI", NULL, NULL, 0},
    {"BASE64", NULL, NULL, 0},
    {"BBS", NULL, NULL, 0},
    {"BDAY", NULL, NULL, 0},
    {"BMP", NULL, NULL, 0},
    {"BODY", NULL, NULL, 0},
    {"ROLE", NULL, NULL, 0},
    {"VCALENDAR", NULL, NULL, VCPROP_OBJECT},
    {"CAP", NULL, NULL, 0},
    {"VCARD", NULL, NULL, VCPROP_OBJECT},
    {"CAR", NULL, NULL, 0},
    {"CATEGORIES", NULL, NULL, 0},
    {"CELL", NULL, NULL, 0},
    {"CGM", NULL, NULL, 0},
    {"CHARSET", NULL, NULL, 0},
    {"CID", "CONTENT-ID", NULL, 0},
    {"CIS", NULL, NULL, 0},
    {"L", NULL, NULL, 0},
    {"CLASS", NULL, NULL, 0},
    {"NOTE", NULL, NULL, 0},
    {"COMPLETED", NULL, NULL, 0},
    {"CONTENT-ID", NULL, NULL, 0},
    {"C", NULL, NULL, 0},
    {"DALARM", NULL, dalarm_fields, 0},
    {"DATASIZE", NULL, NULL, VCPROP_NOTWRITTEN},
    {"DAYLIGHT", NULL, NULL, 0},
    {"DCREATED", NULL, NULL, 0},
    {"LABEL", NULL, NULL, 0},
    {"DESCRIPTION", NULL, NULL, 0},
    {"DIB", NULL, NULL, 0},
    {"DISPLAYSTRING", NULL, NULL, 0},
    {"DOM", NULL, NULL, 0},
    {"DTEND", NULL, NULL, 0},
    {"DTSTART", NULL, NULL, 0},
    {"DUE", NULL, NULL, 0},
    {"EMAIL", NULL, NULL, 0},
    {"ENCODING", NULL, NULL, 0},
    {"END", NULL, NULL, 0},
    {"VEVENT", NULL, NULL, VCPROP_OBJECT},
    {"EWORLD", NULL, NULL, 0},
    {"EXNUM", NULL, NULL, 0},
    {"EXDATE", NULL, NULL, 0},
    {"EXPECT", NULL, NULL, 0},
    {"EXT ADD", NULL, NULL, 0},
    {"F", NULL, NULL, 0},
    {"FAX", NULL, NULL, 0},
    {"FN", NULL, NULL, 0},
    {"GEO", NULL, NULL, 0},
    {"GEO", NULL, NULL, 0},
    {"GIF", NULL, NULL, 0},
    {"G", NULL, NULL, 0},
    {"Grouping", NULL, NULL, 0},
    {"HOME", NULL, NULL, 0},
    {"IBMMail", NULL, NULL, 0},
    {"INLINE", NULL, NULL, 0},
    {"INTL", NULL, NULL, 0},
    {"INTERNET", NULL, NULL, 0},
    {"ISDN", NULL, NULL, 0},
    {"JPEG", NULL, NULL, 0},
    {"LANG", NULL, NULL, 0},
    {"LAST-MODIFIED", NULL, NULL, 0},
    {"REV", NULL, NULL, 0},
    {"LOCATION", NULL, NULL, 0},
    {"LOGO", NULL, NULL, 0},
    {"MAILER", NULL, NULL, 0},
    {"MALARM", NULL, malarm_fields, 0},
    {"MCIMAIL", NULL, NULL, 0},
    {"MSG", NULL, NULL, 0},
    {"MET", NULL, NULL, 0},
    {"MODEM", NULL, NULL, 0},
    {"MPEG2", NULL, NULL, 0},
    {"MPEG", NULL, NULL, 0},
    {"MSN", NULL, NULL, 0},
    {"NPRE", NULL, NULL, 0},
    {"N", NULL, n_fields, 0},
    {"NSUF", NULL, NULL, 0},
    {"NOTE", NULL, NULL, 0},
    {"ORGNAME", NULL, NULL, 0},
    {"ORG", NULL, org_fields, 0},
    {"OUN2", NULL, NULL, 0},
    {"OUN3", NULL, NULL, 0},
    {"OUN4", NULL, NULL, 0},
    {"OUN", NULL, NULL, 0},
    {"PAGER", NULL, NULL, 0},
    {"PALARM", NULL, palarm_fields, 0},
    {"PARCEL", NULL, NULL, 0},
    {"PART", NULL, NULL, 0},
    {"PCM", NULL, NULL, 0},
    {"PDF", NULL, NULL, 0},
    {"PGP", NULL, NULL, 0},
    {"PHOTO", NULL, NULL, 0},
    {"PICT", NULL, NULL, 0},
    {"PMB", NULL, NULL, 0},
    {"BOX", NULL, NULL, 0},
    {"PC", NULL, NULL, 0},
    {"POSTAL", NULL, NULL, 0},
    {"POWERSHARE", NULL, NULL, 0},
    {"PREF", NULL, NULL, 0},
    {"PRIORITY", NULL, NULL, 0},
    {"PROCEDURENAME", NULL, NULL, 0},
    {"PRODID", NULL, NULL, 0},
    {"PRODIGY", NULL, NULL, 0},
    {"SOUND", NULL, NULL, 0},
    {"PS", NULL, NULL, 0},
    {"KEY", NULL, NULL, 0},
    {"QP", "QUOTED-PRINTABLE", NULL, 0},
    {"QTIME", NULL, NULL, 0},
    {"QUOTED-PRINTABLE", NULL, NULL, 0},
    {"RDATE", NULL, NULL, 0},
    {"R", NULL, NULL, 0},
    {"RELATED-TO", NULL, NULL, 0},
    {"REPEATCOUNT", NULL, NULL, 0},
    {"RESOURCES", NULL, NULL, 0},
    {"RNUM", NULL, NULL, 0},
    {"ROLE", NULL, NULL, 0},
    {"RRULE", NULL, NULL, 0},
    {"RSVP", NULL, NULL, 0},
    {"RUNTIME", NULL, NULL, 0},
    {"SEQUENCE", NULL, NULL, 0},
    {"SNOOZETIME", NULL, NULL, 0},
    {"START", NULL, NULL, 0},
    {"STATUS", NULL, NULL, 0},
    {"STREET", NULL, NULL, 0},
    {"SUBTYPE", NULL, NULL, 0},
    {"SUMMARY", NULL, NULL, 0},
    {"TEL", NULL, NULL, 0},
    {"TIFF", NULL, NULL, 0},
    {"TZ", NULL, NULL, 0},
    {"TITLE", NULL, NULL, 0},
    {"TLX", NULL, NULL, 0},
    {"VTODO", NULL, NULL, VCPROP_OBJECT},
    {"TRANSP", NULL, NULL, 0},
    {"UID", NULL, NULL, 0},
    {"URL", NULL, NULL, 0},
    {"URLVAL", NULL, NULL, 0},
    {"VALUE", NULL, NULL, 0},
    {"VERSION", NULL, NULL, 0},
    {"VIDEO", NULL, NULL, 0},
    {"VOICE", NULL, NULL, 0},
    {"WAVE", NULL, NULL, 0},
    {"WMF", NULL, NULL, 0},
    {"WORK", NULL, NULL, 0},
    {"X400", NULL, NULL, 0},
    {"X509", NULL, NULL, 0},
    {"XRULE", NULL, NULL, 0},
    {NULL, NULL, NULL, 0},
};

/* Leaves out the closing null row, whose name must never reach name_hash or vo_casecmp. */
#define ROW_COUNT (sizeof vcPropertyTable / sizeof vcPropertyTable[0] - 1)

/* A case-insensitive hash of the row names, built once; a name that stands
 * twice keeps its first row. Slots hold row number + 1, 0 when empty. */
#define INDEX_SLOTS 512
/* A slot is one byte holding row number + 1, so the table can have at most 255 rows before the
   numbers wrap. With 512 slots that also keeps more than half of them empty, and the probe loops
   rely on meeting an empty slot to stop. */
static unsigned char row_index[INDEX_SLOTS];
static pthread_once_t index_once = PTHREAD_ONCE_INIT;

/* Folds case before mixing, because names that vo_casecmp treats as equal must start probing at
   the same slot. For "L" or "l" the hash is 5381 * 33 + 108 = 177681, and masked with 511 that
   gives slot 17. Overflow on longer names wraps harmlessly, as the arithmetic is unsigned. */
static unsigned name_hash(const char *s) {
  unsigned h = 5381;
  for (; *s; ++s) h = h * 33 + (unsigned)vo_tolower((unsigned char)*s);
  return h;
}

/* Inserts the rows from the top with linear probing. It runs only through pthread_once, so it can
   write row_index without a lock. */
static void build_index(void) {
  for (size_t r = 0; r < ROW_COUNT; ++r) {
    unsigned at = name_hash(vcPropertyTable[r].name) & (INDEX_SLOTS - 1);
    /* The mask wraps the probe from slot 511 back to slot 0; it works as a modulo only while
       INDEX_SLOTS is a power of two. */
    for (;; at = (at + 1) & (INDEX_SLOTS - 1)) {
      if (!row_index[at]) {
        row_index[at] = (unsigned char)(r + 1);
        break;
      }
      /* An equal name already indexed came from an earlier row, so the later one is dropped.
         "GEO", "NOTE" and "ROLE" each stand twice in the table, and their second rows are never
         found. */
      if (vo_casecmp(vcPropertyTable[row_index[at] - 1].name, vcPropertyTable[r].name) == 0) break;
    }
  }
}

/* Answers the first row whose name matches, or NULL for a null, empty or unknown name. The row is
   static and constant, so callers may keep the pointer but must not free it. */
const VoPropRow *vo_find_row(const char *name) {
  if (!name || !*name) return NULL;
  /* Threads arriving during the first lookup wait here until the index is complete. After that it
     is only read, so lookups need no lock. */
  pthread_once(&index_once, build_index);
  /* Follows the same probe path as build_index. An empty slot proves the name absent, which holds
     because entries are never removed. */
  for (unsigned at = name_hash(name) & (INDEX_SLOTS - 1); row_index[at]; at = (at + 1) & (INDEX_SLOTS - 1)) {
    const VoPropRow *row = &vcPropertyTable[row_index[at] - 1];
    /* A filled slot may belong to another name that collided or was pushed along by probing, so
       the text has to be compared. */
    if (vo_casecmp(row->name, name) == 0) return row;
  }
  return NULL;
}

/* An unknown name and a known row without flags both answer 0, so this cannot tell whether a name
   is in the table. */
unsigned vo_prop_flags(const char *name) {
  const VoPropRow *row = vo_find_row(name);
  return row ? row->flags : 0;
}

/* Answers the alias if the row has one, else the table's own spelling: "cid" gives "CONTENT-ID"
   and "tel" gives "TEL". A name without a row comes back as the very pointer passed in, null
   included, so the result may live only as long as the argument and is not to be freed. */
const char *vo_canonical(const char *name) {
  const VoPropRow *row = vo_find_row(name);
  if (!row) return name;
  return row->alias ? row->alias : row->name;
}

/* The field list of the last name given to lookupProp on this thread, or NULL if that name is
   unknown or has no fields. Each lookupProp call overwrites it, so read it before the next one. */
_Thread_local const char *const *fieldedProp;

/* Interns the canonical name like lookupProp but leaves fieldedProp alone, so it can be called
   while that list is still needed. A non-null result holds a reference in the string table, to be
   given back with unUseStr. */
const char *lookupProp_(const char *str) {
  return lookupStr(vo_canonical(str));
}

const char *lookupProp(const char *str) {
  const VoPropRow *row = vo_find_row(str);
  /* The fields come from the row that matched, not from the row its alias names. An unknown name
     clears the list, so that fields of an earlier property do not linger. */
  fieldedProp = row ? row->fields : NULL;
  /* Repeats the choice made by vo_canonical on the row already found, which saves a second search.
     An unknown name is interned in the caller's spelling, and a null one gives NULL. */
  return lookupStr(row ? (row->alias ? row->alias : row->name) : str);
}
