/* The process-wide string table of interned names.
 *
 * Semantics: a string belongs to one of 255 buckets (the sum of each signed
 * byte times its position, as an unsigned 32-bit number, modulo 255), and
 * entries match case-insensitively within their bucket only. So forms that
 * differ only in the case of the first letter always share an entry, while
 * other case variants usually become entries of their own.
 *
 * Storage: a chained hash keyed by (bucket, case-folded text), so that a
 * lookup costs the same however many names are interned; since a bucket never
 * holds two case-insensitively equal entries this matches exactly what a list
 * per bucket would return. One mutex guards the whole table.
 */
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "vo_internal.h"

typedef struct StrEntry {
  struct StrEntry *next;
  char *s;
  unsigned long refCnt;
  uint32_t bucket;
  uint32_t key;
} StrEntry;

static pthread_mutex_t table_lock = PTHREAD_MUTEX_INITIALIZER;
static StrEntry **slots;  /* guarded by table_lock */
static size_t slot_count; /* a power of two, or 0 before the first entry */
static size_t entry_count;

static uint32_t bucket_of(const char *s) {
  uint32_t sum = 0;
  for (uint32_t i = 0; s[i]; ++i) sum += (uint32_t)(int32_t)(signed char)s[i] * i;
  return sum % 255u;
}

static uint32_t key_of(const char *s, uint32_t bucket) {
  uint32_t h = 2166136261u ^ bucket;
  for (; *s; ++s) h = (h ^ (uint32_t)vo_tolower((unsigned char)*s)) * 16777619u;
  return h;
}

/* Doubles the slot array; answers 0 when memory is short (the table then
 * keeps its size, which only costs speed). */
static int grow_slots(void) {
  size_t n = slot_count ? slot_count * 2 : 256;
  StrEntry **fresh = calloc(n, sizeof *fresh);
  if (!fresh) return 0;
  for (size_t i = 0; i < slot_count; ++i) {
    StrEntry *e = slots[i];
    while (e) {
      StrEntry *next = e->next;
      size_t at = e->key & (n - 1);
      e->next = fresh[at];
      fresh[at] = e;
      e = next;
    }
  }
  free(slots);
  slots = fresh;
  slot_count = n;
  return 1;
}

static StrEntry **find_link(const char *s, uint32_t bucket, uint32_t key) {
  if (!slot_count) return NULL;
  StrEntry **link = &slots[key & (slot_count - 1)];
  for (; *link; link = &(*link)->next) {
    StrEntry *e = *link;
    if (e->key == key && e->bucket == bucket && (e->s == s || vo_casecmp(e->s, s) == 0)) return link;
  }
  return NULL;
}

char *dupStr(const char *s, size_t size) {
  if (!s) return NULL;
  if (size == 0) size = strlen(s);
  char *t = malloc(size + 1);
  if (!t) return NULL;
  memcpy(t, s, size);
  t[size] = '\0';
  return t;
}

void deleteStr(const char *p) {
  if (p) free((void *)p);
}

const char *lookupStr(const char *s) {
  if (!s) return NULL;
  uint32_t bucket = bucket_of(s);
  uint32_t key = key_of(s, bucket);
  const char *result = NULL;
  pthread_mutex_lock(&table_lock);
  StrEntry **link = find_link(s, bucket, key);
  if (link) {
    (*link)->refCnt++;
    result = (*link)->s;
  } else {
    if (entry_count >= slot_count * 2) grow_slots();
    StrEntry *e = slot_count ? malloc(sizeof *e) : NULL;
    char *copy = e ? dupStr(s, 0) : NULL;
    if (e && copy) {
      e->s = copy;
      e->refCnt = 1;
      e->bucket = bucket;
      e->key = key;
      size_t at = key & (slot_count - 1);
      e->next = slots[at];
      slots[at] = e;
      entry_count++;
      result = copy;
    } else {
      free(e);
      free(copy);
    }
  }
  pthread_mutex_unlock(&table_lock);
  return result;
}

void unUseStr(const char *s) {
  if (!s) return;
  uint32_t bucket = bucket_of(s);
  uint32_t key = key_of(s, bucket);
  pthread_mutex_lock(&table_lock);
  StrEntry **link = find_link(s, bucket, key);
  if (link && --(*link)->refCnt == 0) {
    StrEntry *e = *link;
    *link = e->next;
    free(e->s);
    free(e);
    entry_count--;
  }
  pthread_mutex_unlock(&table_lock);
}

void cleanStrTbl(void) {
  pthread_mutex_lock(&table_lock);
  for (size_t i = 0; i < slot_count; ++i) {
    StrEntry *e = slots[i];
    while (e) {
      StrEntry *next = e->next;
      free(e->s);
      free(e);
      e = next;
    }
  }
  free(slots);
  slots = NULL;
  slot_count = 0;
  entry_count = 0;
  pthread_mutex_unlock(&table_lock);
}
