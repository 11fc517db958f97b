// INetURLObject: parsing and building URLs held as byte strings.
//
// Shapes understood:
// - hierarchical, "scheme://[user[:password]@]host[:port][/path][?param][#mark]"
//   for every scheme followed by "//" except mailto, among them the calendar
//   URLs ".schedule://user@host:port/" (a scheme may start with "."); an IPv6
//   host is written in brackets ("[::1]") and handled without them;
// - opaque, "scheme:path[?param][#mark]", such as "mailto:someone@example.org"
//   (mailto is always opaque: whatever follows "mailto:" is its path) and
//   ".component:cx/formular?host=h".
// Schemes are compared ignoring case and kept in lower case; every other part
// keeps its case. Port 0 means "no port" and is never written.
//
// Escaping: the object keeps every part in its escaped (%XX) form. The user,
// password, host and path getters answer unescaped text and their setters
// escape what the part does not allow. The parameter part (the text after
// "?") is kept as it was given: GetParam answers it escaped and SetParam
// takes escaped text, so that callers can split it at "&" and "=" first and
// unescape the pieces themselves.
//
// Protocol codes (INetProtocol): 0 none, 1 ftp, 2 http, 3 file, 4 mailto,
// 5 https, 6 any other scheme. A smart protocol completes a text without a
// scheme: "someone@example.org" with mailto (4) becomes
// "mailto:someone@example.org", "host/x" with http becomes "http://host/x".
//
// Failure: a text that is no URL leaves the object empty (HasError() true);
// setters answer false on an empty object or for a part the URL has not
// (a port on an opaque URL). Nothing throws.
//
// A URL object is a plain value.
#pragma once

#include <cstdint>
#include <string>

#include "tools/string.h"

enum class INetProtocol : uint16_t {
  NotValid = 0,
  Ftp = 1,
  Http = 2,
  File = 3,
  Mailto = 4,
  Https = 5,
  Generic = 6,
};

class INetURLObject {
 public:
  INetURLObject() = default;
  explicit INetURLObject(const String& url) { SetURL(url); }
  INetURLObject(const String& url, INetProtocol smartProtocol) : smart_(smartProtocol) { SetURL(url); }

  // Parses `url`, completing it with the smart protocol when it has no
  // scheme. With `encode`, characters that URL syntax does not allow in a
  // part (space, control and non-ASCII bytes, '"', '<', '>', ...) are
  // escaped; existing %XX escapes stay. Without it the text is kept as it
  // stands. False (and an empty object) when the text is no URL.
  bool SetURL(const String& url, bool encode = true);
  void SetSmartProtocol(INetProtocol protocol) { smart_ = protocol; }
  INetProtocol GetSmartProtocol() const { return smart_; }

  bool HasError() const { return protocol_ == INetProtocol::NotValid; }
  INetProtocol GetProtocol() const { return protocol_; }
  String GetScheme() const { return String(std::string_view(scheme_)); }
  bool IsHierarchical() const { return hierarchical_; }

  String GetUser() const;
  bool SetUser(const String& user);
  String GetPass() const;
  bool SetPass(const String& password);
  String GetHost() const;
  bool SetHost(const String& host);
  uint32_t GetPort() const { return port_; }
  // 0 removes the port; false for a port above 65535.
  bool SetPort(uint32_t port);
  String GetURLPath() const;
  bool SetURLPath(const String& path);

  bool HasParam() const { return hasParam_; }
  String GetParam() const { return String(std::string_view(param_)); }
  bool SetParam(const String& escapedParam);
  void ClearParam() {
    hasParam_ = false;
    param_.clear();
  }

  // The complete URL text (parameter part and mark included); empty when
  // the object holds no URL.
  String GetMainURL() const;

  // Escapes every byte except the letters, digits and - . _ ~ ! $ ' ( ) * +
  // , ; : @ / ?, so the result can stand as a parameter key or value: "&",
  // "=", "#", space, '"', '<' and '>' among others become %XX. Escape keeps
  // an existing valid %XX escape as it is; RecursiveEscape escapes every "%",
  // so that Unescape(RecursiveEscape(x)) == x for every x.
  static String Escape(const String& text);
  static String RecursiveEscape(const String& text);
  // Replaces every valid %XX escape by its byte; anything else, "+"
  // included, stays as it is.
  static String Unescape(const String& text);

 private:
  void Clear();

  INetProtocol smart_ = INetProtocol::NotValid;
  INetProtocol protocol_ = INetProtocol::NotValid;
  bool hierarchical_ = false;
  bool hasUser_ = false;  // "@" present: the user may be empty
  bool hasPass_ = false;
  bool hasParam_ = false;
  bool hasMark_ = false;
  std::string scheme_;
  // Escaped forms.
  std::string user_, pass_, host_, path_, param_, mark_;
  uint32_t port_ = 0;
};
