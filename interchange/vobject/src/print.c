/* Debug printing of VObject trees. Walks the tree with an explicit stack so
 * that deep trees (long group chains) print without recursion. */
#include <stdio.h>
#include <stdlib.h>

#include "vo_internal.h"

/* A node waiting on the stack. The stage records where to resume once the frame pushed above it
   has been popped, and the iterator holds nothing usable until stage 2. */
typedef struct Frame {
  VObject *node;
  int depth;
  int stage; /* 0 head not printed, 1 nested value printed, 2 children */
  VObjectIterator it;
} Frame;

static void indent(FILE *fp, int depth) {
  for (int i = 0; i < depth * 4; ++i) fputc(' ', fp);
}

static void print_text(FILE *fp, const char *s, int depth) {
  fputc('"', fp);
  for (; s && *s; ++s) {
    fputc(*s, fp);
    /* Continuation lines go two levels deeper than the node's own indent: at depth 1 a newline in
       the text is followed by (1 + 2) * 4 = 12 spaces. */
    if (*s == '\n') indent(fp, depth + 2);
  }
  fputc('"', fp);
}

/* Prints the node's indent, name and value; answers 1 when a nested
 * object follows as its value. */
static int print_head(FILE *fp, VObject *o, int depth) {
  indent(fp, depth);
  if (o->id) fputs(o->id, fp);
  if (o->valType == VCVT_NOVALUE) return 0;
  fputc('=', fp);
  switch (o->valType) {
    case VCVT_STRINGZ: print_text(fp, o->val.strs, depth); break;
    case VCVT_USTRINGZ: {
      /* The converted string belongs to this function and is freed once printed. */
      char *s = fakeCString(o->val.ustrs);
      print_text(fp, s, depth);
      free(s);
      break;
    }
    case VCVT_UINT: fprintf(fp, "%d", (int)o->val.i); break;
    case VCVT_ULONG: fprintf(fp, "%ld", (long)o->val.l); break;
    case VCVT_RAW: fputs("[raw data]", fp); break;
    case VCVT_VOBJECT: fputs("[vobject]\n", fp); return 1;
    default: fputs("[unknown]", fp); break;
  }
  return 0;
}

void printVObject(FILE *fp, VObject *o) {
  if (!o) {
    fputs("[NULL]\n", fp);
    return;
  }
  size_t cap = 16, top = 0;
  Frame *stack = malloc(cap * sizeof *stack);
  if (!stack) return;
  stack[top++] = (Frame){o, 0, 0, {NULL, NULL}};
  while (top) {
    Frame *f = &stack[top - 1];
    VObject *push = NULL;
    if (f->stage == 0) {
      if (print_head(fp, f->node, f->depth)) {
        /* The stage moves on before the push, so that when the nested object's frame is popped
           this node resumes with its newline and children instead of printing its head again. */
        f->stage = 1;
        if (!f->node->val.vobj) {
          fputs("[NULL]\n", fp);
          continue;
        }
        push = f->node->val.vobj;
      } else {
        f->stage = 1;
        continue;
      }
    } else if (f->stage == 1) {
      fputc('\n', fp);
      initPropIterator(&f->it, f->node);
      f->stage = 2;
      continue;
    } else if (moreIteration(&f->it)) {
      push = nextVObject(&f->it);
    } else {
      --top;
      continue;
    }
    if (top == cap) {
      Frame *bigger = realloc(stack, cap * 2 * sizeof *stack);
      /* A failed realloc leaves the old block valid, so leaving the loop still frees it; the
         output just ends early. */
      if (!bigger) break;
      stack = bigger;
      cap *= 2;
      /* The realloc may have moved the frames, so f must be taken again before its depth is read
         below. */
      f = &stack[top - 1];
    }
    stack[top] = (Frame){push, f->depth + 1, 0, {NULL, NULL}};
    ++top;
  }
  free(stack);
}

void printVObjectToFile(const char *path, VObject *o) {
  FILE *fp = fopen(path, "w");
  if (!fp) return;
  printVObject(fp, o);
  fclose(fp);
}

void printVObjectsToFile(const char *path, VObject *list) {
  FILE *fp = fopen(path, "w");
  if (!fp) return;
  /* The siblings are walked here because printVObject prints only the node it is given, with its
     value and children. An empty list still creates or truncates the file. */
  for (; list; list = list->next) printVObject(fp, list);
  fclose(fp);
}
