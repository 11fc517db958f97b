/*
 * Splits a URL into parts, keeps them in the form they have inside the URL, and joins them again
 * in GetMainURL(); the getters unescape and the setters escape. One table of character classes
 * decides which bytes each part may hold as they are. SetURL() fills the parts from left to right
 * and sets protocol_ only after its checks have passed. If it fails, the object is left cleared,
 * and the setters do nothing while HasError() holds.
 */
#include "tools/urlobj.h"

#include <cstring>
#include <string_view>

namespace {

// Character classes of URL syntax, one bit each.
enum : uint8_t {
  kUnreserved = 1,  // A-Z a-z 0-9 - . _ ~
  kSubDelim = 2,    // ! $ & ' ( ) * + , ; =
  kColonAt = 4,     // : @
  kSlash = 8,       // /
  kQuestion = 16,   // ?
};

// Bytes left at 0 belong to no class and are escaped in each part, among them '%', '#', brackets,
// blanks and everything above 0x7F.
struct Classes {
  uint8_t c[256] = {};
  Classes() {
    for (int i = 'a'; i <= 'z'; ++i) c[i] = kUnreserved;
    for (int i = 'A'; i <= 'Z'; ++i) c[i] = kUnreserved;
    for (int i = '0'; i <= '9'; ++i) c[i] = kUnreserved;
    for (char x : std::string_view("-._~")) c[static_cast<uint8_t>(x)] = kUnreserved;
    for (char x : std::string_view("!$&'()*+,;=")) c[static_cast<uint8_t>(x)] = kSubDelim;
    c[static_cast<uint8_t>(':')] = c[static_cast<uint8_t>('@')] = kColonAt;
    c[static_cast<uint8_t>('/')] = kSlash;
    c[static_cast<uint8_t>('?')] = kQuestion;
  }
};

// Built on first use, so it also works when called while another unit's static objects are being
// constructed.
const Classes& Cls() {
  static const Classes k;
  return k;
}

// What each part may hold unescaped, as a predicate on one byte.
enum class Part { User, Pass, Host, Path, Query, Value };

// Refuses in each part the delimiters that would end it. ':' is refused in User but allowed in
// Pass because SetURL() splits the two at the first colon, and '?' is refused in Path because it
// starts the query.
bool Allowed(Part part, uint8_t b) {
  const uint8_t k = Cls().c[b];
  switch (part) {
    case Part::User:
      return k & (kUnreserved | kSubDelim);
    case Part::Pass:
      return (k & (kUnreserved | kSubDelim)) || b == ':';
    // ':' is let through for IPv6 literals, which host_ holds without their brackets.
    case Part::Host:
      return (k & (kUnreserved | kSubDelim)) || b == ':';
    case Part::Path:
      return k & (kUnreserved | kSubDelim | kColonAt | kSlash);
    case Part::Query:
      return k & (kUnreserved | kSubDelim | kColonAt | kSlash | kQuestion);
    // Meant for one side of a name=value pair, where a bare '&' or '=' would be taken for a
    // separator.
    case Part::Value:
      return ((k & (kUnreserved | kSubDelim | kColonAt | kSlash | kQuestion)) && b != '&' && b != '=');
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Needs i to be within s. Both digits must be present, so "%4" at the end of the text is not an
// escape.
bool IsEscapeAt(std::string_view s, size_t i) {
  return s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0;
}

// Escapes every byte of `s` that `part` does not allow; a valid %XX escape
// is kept when `keepEscapes`.
std::string EscapePart(std::string_view s, Part part, bool keepEscapes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    // For a kept escape only the '%' is copied here; its hex digits are unreserved and pass on the
    // next rounds. As a path, "a%20b c" becomes "a%20b%20c" with keepEscapes and "a%2520b%20c"
    // without.
    if (Allowed(part, b) || (keepEscapes && IsEscapeAt(s, i))) {
      out += static_cast<char>(b);
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

// Makes a single pass, so "%2541" becomes "%41" and not "A". A malformed escape stays as it is.
std::string UnescapeText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsEscapeAt(s, i)) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// `s` itself when not encoding, else with what `part` cannot hold escaped.
std::string Take(std::string_view s, Part part, bool encode) {
  return encode ? EscapePart(s, part, true) : std::string(s);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Length of a scheme at the start of `s` (without the ":"), 0 when none.
// A scheme is a letter followed by letters, digits, "+", "-" and "."; the
// platform's own schemes may start with "." (".schedule", ".component").
size_t SchemeLength(std::string_view s) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  size_t i = !s.empty() && s[0] == '.' ? 1 : 0;
  if (i >= s.size() || !letter(s[i])) return 0;
  while (i < s.size() && (letter(s[i]) || (s[i] >= '0' && s[i] <= '9') || s[i] == '+' || s[i] == '-' || s[i] == '.'))
    ++i;
  // Without a colon right behind it, the run of characters is no scheme: "ftp:x" gives 3, "ftp/x"
  // gives 0. A host with a port, such as "host:80", does match and reads as the scheme "host".
  return i < s.size() && s[i] == ':' ? i : 0;
}

// Compares exactly, so the scheme must already be in lower case, as SetURL() provides it.
INetProtocol ProtocolOf(const std::string& scheme) {
  if (scheme == "ftp") return INetProtocol::Ftp;
  if (scheme == "http") return INetProtocol::Http;
  if (scheme == "file") return INetProtocol::File;
  if (scheme == "mailto") return INetProtocol::Mailto;
  if (scheme == "https") return INetProtocol::Https;
  return INetProtocol::Generic;
}

std::string_view View(const String& s) { return s.GetView(); }

String Out(const std::string& s) { return String(std::string_view(s)); }

}  // namespace

// smart_ says how to complete a URL without a scheme and is not part of the URL, so it survives.
void INetURLObject::Clear() {
  const INetProtocol smart = smart_;
  *this = INetURLObject();
  smart_ = smart;
}

// With encode, bytes that a part cannot hold are escaped and valid escapes are kept; without it,
// the parts are stored as given. Control characters and blanks around the text are dropped in both
// cases.
bool INetURLObject::SetURL(const String& url, bool encode) {
  Clear();
  auto fail = [this] {
    Clear();
    return false;
  };
  std::string_view text = View(url);
  while (!text.empty() && static_cast<uint8_t>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<uint8_t>(text.back()) <= ' ') text.remove_suffix(1);
  if (text.empty()) return false;

  // text may become a view into this string, so it has to live as long as text does.
  std::string completed;
  size_t schemeLen = SchemeLength(text);
  if (schemeLen == 0) {
    switch (smart_) {
      case INetProtocol::Mailto:
        completed = "mailto:";
        break;
      case INetProtocol::Ftp:
        completed = "ftp://";
        break;
      case INetProtocol::Http:
        completed = "http://";
        break;
      case INetProtocol::Https:
        completed = "https://";
        break;
      case INetProtocol::File:
        completed = text.front() == '/' ? "file://" : "file:///";
        break;
      default:
        return false;
    }
    completed.append(text);
    text = completed;
    schemeLen = SchemeLength(text);
  }

  scheme_ = Lower(text.substr(0, schemeLen));
  std::string_view rest = text.substr(schemeLen + 1);
  const INetProtocol protocol = ProtocolOf(scheme_);

  // Without "//" there is no authority, hierarchical_ stays false, and what follows the scheme is
  // read as path, query and fragment. For mailto this holds even if slashes follow.
  if (protocol != INetProtocol::Mailto && rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    rest.remove_prefix(2);
    const size_t authEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view auth = rest.substr(0, authEnd);
    rest.remove_prefix(authEnd);
    // Splitting at the last '@' keeps an unescaped one inside the password: "u:p@q@h" has the
    // password "p@q" and the host "h". The first colon then ends the user name, so a password may
    // contain colons too.
    const size_t at = auth.rfind('@');
    if (at != std::string_view::npos) {
      std::string_view userinfo = auth.substr(0, at);
      auth.remove_prefix(at + 1);
      hasUser_ = true;
      const size_t colon = userinfo.find(':');
      if (colon != std::string_view::npos) {
        hasPass_ = true;
        pass_ = Take(userinfo.substr(colon + 1), Part::Pass, encode);
        userinfo = userinfo.substr(0, colon);
      }
      user_ = Take(userinfo, Part::User, encode);
    }
    std::string_view portText;
    if (!auth.empty() && auth[0] == '[') {
      const size_t close = auth.find(']');
      if (close == std::string_view::npos) return fail();
      // An IPv6 (or future) literal: letters, digits, ":", "." and a zone id.
      host_ = std::string(auth.substr(1, close - 1));
      for (char c : host_)
        if (!(Cls().c[static_cast<uint8_t>(c)] & kUnreserved) && c != ':' && c != '%') return fail();
      // GetMainURL() puts the brackets back only around a host with a colon, so a literal without
      // one could not be written out again.
      if (host_.find(':') == std::string::npos) return fail();
      auth.remove_prefix(close + 1);
      if (!auth.empty() && auth[0] != ':') return fail();
      portText = auth.empty() ? auth : auth.substr(1);
    } else {
      const size_t colon = auth.find(':');
      host_ = Take(auth.substr(0, colon), Part::Host, encode);
      if (colon != std::string_view::npos) portText = auth.substr(colon + 1);
    }
    uint64_t port = 0;
    for (char c : portText) {
      if (c < '0' || c > '9') return fail();
      port = port * 10 + static_cast<uint64_t>(c - '0');
      // Checking after each digit keeps a long number from overflowing. An empty port, as in "h:",
      // ends up as 0, which GetMainURL() treats as no port.
      if (port > 65535) return fail();
    }
    port_ = static_cast<uint32_t>(port);
    hierarchical_ = true;
  }

  const size_t pathEnd = std::min(rest.find_first_of("?#"), rest.size());
  path_ = Take(rest.substr(0, pathEnd), Part::Path, encode);
  rest.remove_prefix(pathEnd);
  if (!rest.empty() && rest[0] == '?') {
    const size_t end = std::min(rest.find('#'), rest.size());
    // The flag records that a '?' was there, so an empty query is written out again. The same goes
    // for hasMark_ and '#'.
    hasParam_ = true;
    param_ = Take(rest.substr(1, end - 1), Part::Query, encode);
    rest.remove_prefix(end);
  }
  if (!rest.empty() && rest[0] == '#') {
    hasMark_ = true;
    mark_ = Take(rest.substr(1), Part::Query, encode);
  }
  protocol_ = protocol;
  return true;
}

String INetURLObject::GetUser() const { return Out(UnescapeText(user_)); }

bool INetURLObject::SetUser(const String& user) {
  if (HasError() || !hierarchical_) return false;
  // A '%' in the argument is taken literally and escaped, so GetUser() returns the text that was
  // set.
  user_ = EscapePart(View(user), Part::User, false);
  // An empty user still counts while there is a password, because GetMainURL() writes the password
  // only together with the user part.
  hasUser_ = !user_.empty() || hasPass_;
  return true;
}

String INetURLObject::GetPass() const { return Out(UnescapeText(pass_)); }

// An empty password removes the old one but leaves hasUser_ alone; a non-empty one turns hasUser_
// on so that it gets written.
bool INetURLObject::SetPass(const String& password) {
  if (HasError() || !hierarchical_) return false;
  pass_ = EscapePart(View(password), Part::Pass, false);
  hasPass_ = !pass_.empty();
  hasUser_ = hasUser_ || hasPass_;
  return true;
}

String INetURLObject::GetHost() const { return Out(UnescapeText(host_)); }

// An IPv6 address is passed without brackets, which would be escaped; GetMainURL() adds them.
bool INetURLObject::SetHost(const String& host) {
  if (HasError() || !hierarchical_) return false;
  host_ = EscapePart(View(host), Part::Host, false);
  return true;
}

bool INetURLObject::SetPort(uint32_t port) {
  if (HasError() || !hierarchical_ || port > 65535) return false;
  port_ = port;
  return true;
}

String INetURLObject::GetURLPath() const { return Out(UnescapeText(path_)); }

bool INetURLObject::SetURLPath(const String& path) {
  if (HasError()) return false;
  path_ = EscapePart(View(path), Part::Path, false);
  // An opaque path that starts with "//" would read back as an authority.
  if (!hierarchical_ && protocol_ != INetProtocol::Mailto && path_.compare(0, 2, "//") == 0)
    path_.replace(0, 1, "%2F");
  return true;
}

// Valid escapes in the argument are kept, so a literal '%' followed by two hex digits must come as
// "%25". An empty argument still leaves a "?" in the URL.
bool INetURLObject::SetParam(const String& escapedParam) {
  if (HasError()) return false;
  param_ = EscapePart(View(escapedParam), Part::Query, true);
  hasParam_ = true;
  return true;
}

String INetURLObject::GetMainURL() const {
  if (HasError()) return String();
  std::string s = scheme_ + ":";
  if (hierarchical_) {
    s += "//";
    if (hasUser_) {
      s += user_;
      if (hasPass_) s += ":" + pass_;
      s += "@";
    }
    if (host_.find(':') != std::string::npos) {
      s += "[" + host_ + "]";
    } else {
      s += host_;
    }
    if (port_ != 0) s += ":" + std::to_string(port_);
    // Without this slash a relative path would run into the host or port: host "h" and path "a"
    // must give "h/a", not "ha".
    if (!path_.empty() && path_[0] != '/') s += "/";
  }
  s += path_;
  if (hasParam_) s += "?" + param_;
  if (hasMark_) s += "#" + mark_;
  return Out(s);
}

// Leaves valid escapes alone, so applying it twice gives the same result as once.
String INetURLObject::Escape(const String& text) { return Out(EscapePart(View(text), Part::Value, true)); }

// Escapes '%' as well, turning "%41" into "%2541", so that Unescape() gives back exactly the text
// passed in.
String INetURLObject::RecursiveEscape(const String& text) {
  return Out(EscapePart(View(text), Part::Value, false));
}

String INetURLObject::Unescape(const String& text) { return Out(UnescapeText(View(text))); }
