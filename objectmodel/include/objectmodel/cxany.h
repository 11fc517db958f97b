// CxAny: one value of any property type together with its type.
//
// A CxAny is a handle to a shared body {value, type, count}. Copies share the
// body (one atomic increment); the first write through a handle whose body is
// shared copies the body first, so a body whose count is above 1 is never
// changed. Every default CxAny shares one process-wide void body, so default
// values cost no allocation.
//
// Thread safety: handles sharing a body may be copied, assigned and destroyed
// in different threads. Writing one handle (Get, Set, setType, setContent,
// assignment) from two threads at once, or reading through a handle while
// another thread writes it, needs external locking.
//
// A body's type is never null: a null type handed to a constructor or to Set
// is taken as the void type.
#pragma once

#include <atomic>
#include <cstdint>
#include "kbu/oustring.h"
#include "obx/any.h"
#include "pyx/interlocked.h"

class CxPropertyType;
class KtStream;
template <class T>
class Sequence;

class CxAny {
 public:
  // The void value (shares the process-wide void body).
  CxAny() noexcept;
  // A void value that marks what the access rights hid from a session. It
  // reads, converts, compares and travels like any void value; only
  // IsHidden() tells it apart, so that no query condition can fit it.
  static CxAny Hidden() noexcept;
  bool IsHidden() const { return pBody == HiddenBody(); }
  // A new body of `type` holding a copy of `value`.
  CxAny(const void* value, CxPropertyType* type);
  // A new body of `type` holding the type's default value.
  explicit CxAny(CxPropertyType* type);
  CxAny(const CxAny& other) noexcept;
  CxAny(CxAny&& other) noexcept;
  CxAny& operator=(const CxAny& other) noexcept;
  CxAny& operator=(CxAny&& other) noexcept;
  ~CxAny();

  // Writable value memory, copying a shared body first. Null for a type of
  // size 0.
  void* Get();
  // The value memory for reading (no copy); null for a type of size 0.
  const void* GetValue() const { return pBody->pValue; }
  // The body's type; never null.
  CxPropertyType* GetType() const { return pBody->pType; }
  // Stores a copy of `value` of `type`, in place when the body is not shared.
  void Set(const void* value, CxPropertyType* type);

  // The type; for an optional type its element type, through nested optional
  // types.
  CxPropertyType* GetBasePropertyType() const;
  // Optional type: whether the element is present; otherwise: whether the
  // type is not the void type.
  bool HasValue() const;
  // Optional type: a new value of the element type holding a copy of the
  // element, or the void value when absent. Otherwise this value (shared).
  CxAny ExtractValue() const;

  // Gives the value the named type with that type's default value; nothing
  // changes when it already has that type. A name that resolves to no type
  // makes the value void.
  void setType(const kbu::OUString& name);
  // Loads the value of the current type from its byte form (the type's stored
  // form, stream version 5690). Bytes that end early or do not fit the type
  // leave the type's default value.
  void setContent(const Sequence<unsigned char>& bytes);
  // The value's byte form.
  void getContent(Sequence<unsigned char>& bytes) const;

  // The type's ConvertToObxAny of the value, conversion 0, no data
  // environment.
  ObxAny MakeObxAny() const;

  // Same type (identity) and equal by that type's Equals.
  bool operator==(const CxAny& other) const;

  // Number of handles sharing this body (for tests and diagnostics).
  int32_t GetShareCount() const { return pBody->Count(); }

 private:
  // Fields in order: value, type, count. The count changes only through the
  // platform's atomic counter functions.
  struct Body {
    void* pValue;
    CxPropertyType* pType;
    int32_t nCount;
    Body(void* value, CxPropertyType* type, int32_t count) : pValue(value), pType(type), nCount(count) {}
    int32_t Count() const {
      return std::atomic_ref<int32_t>(const_cast<int32_t&>(nCount)).load(std::memory_order_acquire);
    }
  };

  static Body* VoidBody();
  static Body* HiddenBody();
  static Body* NewBody(const void* source, CxPropertyType* type);
  static void Release(Body* body);

  Body* pBody;
};

// The incoming value converted by the registered type of its reflection
// (conversion 0); the void value when no type has that reflection.
CxAny MakeObxAny(const ObxAny& any);
// The reflection of one-byte truth values (BOOL).
Reflection* GetReflection(unsigned char*);

// Stream form: the type's name as a stored string, then the value in its
// type's stored form.
KtStream& operator<<(KtStream& stream, const CxAny& value);
KtStream& operator>>(KtStream& stream, CxAny& value);
