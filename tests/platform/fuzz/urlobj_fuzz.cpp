// Parses arbitrary text as a URL (with and without a smart protocol) and as
// a content type. A parsed URL's text must parse again to the same text, and
// its parts must survive escaping and unescaping.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/inetmime.h"
#include "tools/string.h"
#include "tools/urlobj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const INetProtocol smart = static_cast<INetProtocol>(data[0] % 7);
  const String text(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  INetURLObject url(text, smart);
  if (!url.HasError()) {
    const String once = url.GetMainURL();
    INetURLObject again(once);
    if (again.HasError() || !again.GetMainURL().Equals(once)) std::abort();
    if (!again.GetUser().Equals(url.GetUser()) || !again.GetHost().Equals(url.GetHost()) ||
        again.GetPort() != url.GetPort() || !again.GetParam().Equals(url.GetParam()))
      std::abort();
  }
  if (!INetURLObject::Unescape(INetURLObject::RecursiveEscape(text)).Equals(text)) std::abort();

  UniString type, subtype;
  INetContentTypeParameterList params;
  const UniString media(text, KBU_TEXTENCODING_ISO_8859_1);
  if (INetContentTypes::parse(media, type, subtype, &params) && (type.IsEmpty() || subtype.IsEmpty())) std::abort();
  return 0;
}
