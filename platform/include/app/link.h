// Link: a call to make later, an object and a function of it that takes one
// untyped argument and answers a long. A default Link is empty and calling it
// does nothing (answers 0).
//
//   Link l = Link::Create<&Alarm::FireHdl>(this);         // long Alarm::FireHdl(void*)
//   Link s = Link::Create<&Junction::HandleCall>(this);   // static long HandleCall(Junction*, void*)
//
// Links are plain values: copying one copies the call, not the object, and the
// object must outlive every call made through it.
#pragma once

#include <type_traits>

class Link {
 public:
  using Stub = long (*)(void* instance, void* data);

  Link() = default;
  Link(void* instance, Stub stub) : instance_(instance), stub_(stub) {}

  // A link to `F`, either a member function `long (T::*)(void*)` or a function
  // `long (*)(T*, void*)`, made on `instance`.
  template <auto F, class T>
  static Link Create(T* instance) {
    return Link(instance, [](void* object, void* data) -> long {
      if constexpr (std::is_member_function_pointer_v<decltype(F)>)
        return (static_cast<T*>(object)->*F)(data);
      else
        return F(static_cast<T*>(object), data);
    });
  }

  long Call(void* data) const { return stub_ ? stub_(instance_, data) : 0; }
  bool IsSet() const { return stub_ != nullptr; }
  void* GetInstance() const { return instance_; }

  friend bool operator==(const Link&, const Link&) = default;

 private:
  void* instance_ = nullptr;
  Stub stub_ = nullptr;
};
