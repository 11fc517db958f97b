/* Fuzzes the parser on arbitrary bytes and checks the writer against it:
 * what is read, written and read again must be the same tree.
 *
 * Names, and the 8-bit values the parser gives groups and parameters, are
 * interned case-insensitively (a form differing only in the case of its
 * first letter comes back as the form stored first), so they are compared
 * without case; text values and raw data must match exactly. */
#define _POSIX_C_SOURCE 200809L
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vobject/parser.h"
#include "vobject/vobject.h"
#include "vobject/writer.h"

static void put_folded(FILE *fp, const char *s) {
  for (; s && *s; ++s) fputc((*s >= 'A' && *s <= 'Z') ? *s + 32 : *s, fp);
}

/* One line per node, depth first, without recursion. */
static char *canonical(VObject *list, size_t *size) {
  char *buf = NULL;
  FILE *fp = open_memstream(&buf, size);
  size_t cap = 64, top = 0;
  VObjectIterator *stack = malloc(cap * sizeof *stack);
  if (!fp || !stack) abort();
  for (; list; list = nextVObjectInList(list)) {
    VObject *node = list;
    for (;;) {
      fprintf(fp, "%zu ", top);
      put_folded(fp, vObjectName(node));
      fprintf(fp, " #%d ", vObjectValueType(node));
      if (vObjectValueType(node) == VCVT_STRINGZ) put_folded(fp, vObjectStringZValue(node));
      if (vObjectValueType(node) == VCVT_USTRINGZ) {
        char *s = fakeCString(vObjectUStringZValue(node));
        fputs(s, fp);
        free(s);
      }
      if (vObjectValueType(node) == VCVT_ULONG) fprintf(fp, "%lu", vObjectLongValue(node));
      if (vObjectValueType(node) == VCVT_RAW) {
        VObject *size = isAPropertyOf(node, "DATASIZE");
        const unsigned char *bytes = vObjectAnyValue(node);
        for (unsigned long i = 0, n = size ? vObjectLongValue(size) : 0; i < n; ++i) fprintf(fp, "%02x", bytes[i]);
      }
      fputc('\n', fp);
      if (top == cap) {
        cap *= 2;
        stack = realloc(stack, cap * sizeof *stack);
        if (!stack) abort();
      }
      initPropIterator(&stack[top++], node);
      while (top && !moreIteration(&stack[top - 1])) --top;
      if (!top) break;
      node = nextVObject(&stack[top - 1]);
    }
  }
  free(stack);
  fclose(fp);
  return buf;
}

static char *write_all(VObject *list, unsigned long *len) {
  char *text = writeMemVObjects(NULL, len, list);
  if (!text) abort(); /* a growing buffer fails only without memory */
  return text;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  VObject *first = Parse_MIME((const char *)data, (unsigned long)size);
  unsigned long len1, len2;
  char *text1 = write_all(first, &len1);
  VObject *second = Parse_MIME(text1, len1);
  size_t size1, size2;
  char *tree1 = canonical(first, &size1), *tree2 = canonical(second, &size2);
  if (size1 != size2 || memcmp(tree1, tree2, size1) != 0) {
    fprintf(stderr, "read back differently:\n%s\n----\n%s\n----\n%s\n", tree1, tree2, text1);
    abort();
  }
  char *text2 = write_all(second, &len2);
  if (len1 != len2) {
    fprintf(stderr, "written differently:\n%s\n----\n%s\n", text1, text2);
    abort();
  }
  free(tree1);
  free(tree2);
  free(text1);
  free(text2);
  cleanVObjects(first);
  cleanVObjects(second);
  return 0;
}
