/*
 * Writing and reading are two mirrored recursions that must change together: writeValue names the
 * type and hands the contents to writeBody, while readValue looks the name up and lets readBody
 * fill a default value in place. Both switch on the type class, so the layout follows from the
 * reflection alone. A read position passes by reference through every take function and moves on
 * as bytes are consumed. call builds a request, passes it to serve and decodes the answer, and
 * both ends must use the same ObjectTable for object numbers to resolve.
 */
#include "obx_wire.h"

#include <cstring>
#include <string>

namespace wire {

// Numbers start at 1, so the first object gets 1 and 0 stays free for an empty reference. Objects
// are not looked up first: putting the same one twice yields two numbers. The table keeps its
// references until it is destroyed.
uint32_t ObjectTable::put(const XInterfaceRef& object) {
  if (!object.is()) return 0;
  objects_.push_back(object);
  return static_cast<uint32_t>(objects_.size());
}

XInterfaceRef ObjectTable::get(uint32_t id) const {
  if (id == 0 || id > objects_.size()) return XInterfaceRef();
  return objects_[id - 1];
}

namespace {

void put(Bytes& out, const void* p, size_t n) {
  auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

// Copies the value's memory as it is, so the bytes are in host order and T must be trivially
// copyable.
template <class T>
void putNum(Bytes& out, T v) {
  put(out, &v, sizeof v);
}

// Needs pos <= in.size(), or the unsigned subtraction would wrap. A failed check leaves pos where
// it was.
void take(const Bytes& in, size_t& pos, void* p, size_t n) {
  if (in.size() - pos < n) obx::throwIllegalArgument("truncated value");
  std::memcpy(p, in.data() + pos, n);
  pos += n;
}

template <class T>
T takeNum(const Bytes& in, size_t& pos) {
  T v;
  take(in, pos, &v, sizeof v);
  return v;
}

void putString(Bytes& out, const kbu::OUString& s) {
  putNum<uint32_t>(out, static_cast<uint32_t>(s.getLength()));
  put(out, s.getStr(), sizeof(char16_t) * static_cast<size_t>(s.getLength()));
}

kbu::OUString takeString(const Bytes& in, size_t& pos) {
  uint32_t n = takeNum<uint32_t>(in, pos);
  // Dividing the bytes left avoids the overflow that multiplying n could cause, and it runs before
  // the string is allocated. With 9 bytes left, 9 / 2 = 4 units fit, so n = 5 is rejected.
  if ((in.size() - pos) / sizeof(char16_t) < n) obx::throwIllegalArgument("truncated string");
  std::u16string s(n, u'\0');
  take(in, pos, s.data(), sizeof(char16_t) * n);
  return kbu::OUString(std::u16string_view(s));
}

// The contents of a value whose type both ends know.
void writeBody(Bytes& out, ObjectTable& table, Reflection* type, const void* mem) {
  if (obx::isNumeric(type->getTypeClass())) {
    put(out, mem, type->getSize());  // enums are 32-bit
    return;
  }
  switch (type->getTypeClass()) {
    default:  // void and classes have no contents
      return;
    case TypeClass::String:
      putString(out, *static_cast<const kbu::OUString*>(mem));
      return;
    case TypeClass::Any:
      writeValue(out, table, *static_cast<const ObxAny*>(mem));
      return;
    case TypeClass::Struct:
    case TypeClass::Exception:
      // Each field goes through writeValue and so carries its own type name, unlike sequence
      // elements, whose type the sequence already gives.
      for (int32_t i = 0; i < type->getFieldCount(); ++i) writeValue(out, table, type->getField(mem, i));
      return;
    case TypeClass::Sequence: {
      const auto& s = *static_cast<const BaseSequence*>(mem);
      putNum<uint32_t>(out, static_cast<uint32_t>(s.getLength()));
      for (int32_t i = 0; i < s.getLength(); ++i) writeBody(out, table, s.getElementType(), s.getElementAddress(i));
      return;
    }
    case TypeClass::Interface:
      putNum<uint32_t>(out, table.put(*static_cast<const XInterfaceRef*>(mem)));
      return;
  }
}

// Fills `mem`, a default value of `type`, from the bytes.
void readBody(const Bytes& in, size_t& pos, ObjectTable& table, Reflection* type, void* mem) {
  if (obx::isNumeric(type->getTypeClass())) {
    // The bytes may lie at an odd offset in the buffer, so they are first copied to aligned
    // storage that can be read as a number.
    alignas(8) uint8_t raw[8];
    take(in, pos, raw, type->getSize());
    // An enum travels as its number, which is checked against the enum.
    ObxAny v(raw, type->getTypeClass() == TypeClass::Enum ? INT32_getReflection() : type);
    type->writeValue(mem, v);
    return;
  }
  switch (type->getTypeClass()) {
    default:  // void and classes have no contents
      return;
    case TypeClass::String:
      *static_cast<kbu::OUString*>(mem) = takeString(in, pos);
      return;
    case TypeClass::Any:
      *static_cast<ObxAny*>(mem) = readValue(in, pos, table);
      return;
    case TypeClass::Struct:
    case TypeClass::Exception:
      for (int32_t i = 0; i < type->getFieldCount(); ++i) type->setField(mem, i, readValue(in, pos, table));
      return;
    case TypeClass::Sequence: {
      auto& s = *static_cast<BaseSequence*>(mem);
      uint32_t n = takeNum<uint32_t>(in, pos);
      // Rejects a corrupt count before realloc can act on it: with 3 bytes left, a count of 4
      // fails here.
      if (n > in.size() - pos) obx::throwIllegalArgument("bad sequence length");
      s.realloc(static_cast<int32_t>(n));
      for (int32_t i = 0; i < s.getLength(); ++i) readBody(in, pos, table, s.getElementType(), s.getElementAddress(i));
      return;
    }
    case TypeClass::Interface: {
      XInterfaceRef object = table.get(takeNum<uint32_t>(in, pos));
      XInterfaceRef part;  // the interface's part, as an interface value requires
      if (object.is() && !object->queryInterface(type->getKey(), part)) obx::throwIllegalArgument("bad object");
      *static_cast<XInterfaceRef*>(mem) = part;
      return;
    }
  }
}

ObxAny readTyped(const Bytes& in, size_t& pos, ObjectTable& table, Reflection* type) {
  // Starts from a default value of the type and fills its storage in place, which is why the const
  // of getValue is cast away. A type without a value, such as void, reads no bytes.
  ObxAny v(nullptr, type);
  if (v.hasValue()) readBody(in, pos, table, type, const_cast<void*>(v.getValue()));
  return v;
}

}  // namespace

void writeValue(Bytes& out, ObjectTable& table, const ObxAny& value) {
  putString(out, value.getReflection()->getName());
  writeBody(out, table, value.getReflection(), value.getValue());
}

ObxAny readValue(const Bytes& in, size_t& pos, ObjectTable& table) {
  Reflection* type = Reflection::forName(takeString(in, pos));
  if (!type) obx::throwIllegalArgument("unknown type");
  return readTyped(in, pos, table, type);
}

// The request is decoded outside the try block, so malformed bytes leave serve as an exception and
// are not turned into an answer.
Bytes serve(ObjectTable& table, const Bytes& request) {
  size_t pos = 0;
  Reflection* iface = Reflection::forName(takeString(request, pos));
  XInterfaceRef target = table.get(takeNum<uint32_t>(request, pos));
  int32_t op = takeNum<int32_t>(request, pos);
  uint32_t n = takeNum<uint32_t>(request, pos);
  Sequence<ObxAny> args(static_cast<int32_t>(n));
  for (ObxAny& a : args) a = readValue(request, pos, table);

  Bytes answer;
  try {
    ObxAny result = iface->invokeMethod(target.get(), op, args);
    answer.push_back(0);
    writeValue(answer, table, result);
    // InOut values follow the result in parameter order. call walks the same description in the
    // same order, so no index or count is sent.
    if (const MethodDescription* m = iface->getMethod(op))
      for (size_t i = 0; i < m->parameters.size(); ++i)
        if (m->parameters[i].mode == ParamMode::InOut) writeValue(answer, table, args[static_cast<int32_t>(i)]);
  } catch (pyx::OBaseException* e) {
    std::unique_ptr<pyx::OBaseException> owned = pyxSalvageException(e);
    if (!owned) throw;  // not this thread's to take
    auto* ex = dynamic_cast<Exception*>(owned.get());
    if (!ex) throw pyxEngulfException(owned.release());  // `owned` would free it in flight
    // Drops whatever was already written, since writing the result can also raise after the 0
    // status went in. The answer becomes the single byte 1, followed by the exception.
    answer.assign(1, 1);
    writeValue(answer, table, ExceptionBaseReflection::wrapException(*ex));
  }
  return answer;
}

ObxAny call(ObjectTable& table, Reflection* iface, const XInterfaceRef& target, int32_t op, Sequence<ObxAny>& args) {
  Bytes request;
  putString(request, iface->getName());
  putNum<uint32_t>(request, table.put(target));
  putNum<int32_t>(request, op);
  putNum<uint32_t>(request, static_cast<uint32_t>(args.getLength()));
  for (const ObxAny& a : args) writeValue(request, table, a);

  Bytes answer = serve(table, request);

  // Reading starts behind the status byte.
  size_t pos = 1;
  if (answer.at(0) == 1) {
    ObxAny exception = readValue(answer, pos, table);
    // The exception leaves from here, before the loop below, so args keep the values the caller
    // passed in.
    exception.getReflection()->throwCopy(exception.getValue());
  }
  ObxAny result = readValue(answer, pos, table);
  if (const MethodDescription* m = iface->getMethod(op))
    for (size_t i = 0; i < m->parameters.size(); ++i)
      if (m->parameters[i].mode == ParamMode::InOut) args[static_cast<int32_t>(i)] = readValue(answer, pos, table);
  return result;
}

}  // namespace wire
