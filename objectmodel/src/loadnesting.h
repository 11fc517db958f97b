// The nesting depth of values being loaded in this thread (private to the
// object model). Values nest (a term's arguments are terms, a typed value
// may hold a typed value); bytes that come from outside may nest deeper than
// any stored record does, and such a load fails instead of exhausting the
// stack. List entries of a type that stores no bytes (void entries) cost
// memory but no data, so one outermost load may make at most
// kMaxEmptyEntries of them (as many as one list can hold); past that it
// fails instead of turning a few bytes into gigabytes.
#pragma once

class KtStream;

class CxLoadNesting {
 public:
  static constexpr int kMaxDepth = 200;
  static constexpr unsigned long kMaxEmptyEntries = 65535;

  // Counts one level; puts `stream` into its error state past kMaxDepth.
  explicit CxLoadNesting(KtStream& stream);
  CxLoadNesting(const CxLoadNesting&) = delete;
  CxLoadNesting& operator=(const CxLoadNesting&) = delete;
  ~CxLoadNesting();
  bool ok() const;
  // Counts `n` entries that take no bytes against the outermost load's
  // allowance; puts the stream into its error state and answers false past
  // it.
  bool TakeEmptyEntries(unsigned long n);

 private:
  KtStream& rStream;
};
