// The nesting depth of values being loaded in this thread (private to the
// object model). Values nest (a term's arguments are terms, a typed value
// may hold a typed value); bytes that come from outside may nest deeper than
// any stored record does, and such a load fails instead of exhausting the
// stack.
#pragma once

class KtStream;

class CxLoadNesting {
 public:
  static constexpr int kMaxDepth = 200;

  // Counts one level; puts `stream` into its error state past kMaxDepth.
  explicit CxLoadNesting(KtStream& stream);
  CxLoadNesting(const CxLoadNesting&) = delete;
  CxLoadNesting& operator=(const CxLoadNesting&) = delete;
  ~CxLoadNesting();
  bool ok() const;

 private:
  KtStream& rStream;
};
