// The resource file's text format, compiled into a ResMgr's word image.
// The format is described in docs/platform.md.

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kbu/textcvt.h"
#include "tools/rescompile.h"
#include "tools/resmgr.h"

namespace {

using Words = std::vector<uint16_t>;

// The content types of the tables of the calendar module.
constexpr RESOURCE_TYPE kChoiceTable = 501;
constexpr RESOURCE_TYPE kChoiceTables = 502;
constexpr RESOURCE_TYPE kMemberTranslation = 508;
constexpr RESOURCE_TYPE kMemberTranslator = 509;
// Zero words after the last resource, so that a header read near the end of the image stays inside
// the vector. They are not counted in imageEnd_.
constexpr uint32_t kPaddingWords = 8;

// The quoted flag keeps the keyword end apart from a text "end". Quoted text is stored with its
// escapes already resolved.
struct Token {
  bool quoted;
  std::string text;
};

// Thrown by Parser::fail and caught in ResCompiler::compile, which turns it into a false result.
struct Failure {
  std::string message;
};

// Reads the text once, line by line: nextLine fills tokens_, and run or block acts on the first
// word. The building methods return finished resources as words, each with a header of number,
// type and byte length, and outer resources take inner ones into their body. The text is held as a
// view and must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The top-level resources by number, each serialised with its header.
  std::map<uint16_t, Words> run() {
    std::map<uint16_t, Words> out;
    while (nextLine()) {
      // This refers into tokens_, which the next nextLine clears. choices and members read further
      // lines, so kw must not be used after calling them.
      const std::string& kw = word(0);
      uint16_t id = number(1);
      Words res;
      if (kw == "text" || kw == "image") {
        expectCount(3);
        Words body;
        putText(body, quoted(2));
        res = resource(id, kw == "text" ? RSC_STRING : RSC_IMAGE, body);
      } else if (kw == "choices") {
        expectCount(2);
        res = choices(id);
      } else if (kw == "members") {
        expectCount(2);
        res = members(id);
      } else {
        fail("unknown keyword \"" + kw + "\"");
      }
      // emplace keeps the first entry, so a repeated number is detected here. The error names the
      // line read last, which for a block is its end line.
      if (!out.emplace(id, std::move(res)).second) fail("resource " + std::to_string(id) + " defined twice");
    }
    return out;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    throw Failure{"line " + std::to_string(lineNo_) + ": " + what};
  }

  // Reads the next line with tokens; false at the end of the text.
  bool nextLine() {
    while (pos_ < text_.size()) {
      size_t end = text_.find('\n', pos_);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(pos_, end - pos_);
      // For a last line without a newline this lands one past the size, which the loop condition
      // also takes as the end.
      pos_ = end + 1;
      ++lineNo_;
      tokenize(line);
      if (!tokens_.empty()) return true;
    }
    return false;
  }

  // A # starts a comment only outside quotes, and a text must close on its own line. For example,
  // choice 3 "a b" # x gives three tokens: choice, 3 and the quoted text.
  void tokenize(std::string_view line) {
    tokens_.clear();
    size_t i = 0;
    while (i < line.size()) {
      char c = line[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '#') {
        break;
      } else if (c == '"') {
        std::string s;
        for (++i;; ++i) {
          if (i >= line.size()) fail("unterminated text");
          if (line[i] == '"') break;
          if (line[i] != '\\') {
            s.push_back(line[i]);
            continue;
          }
          if (++i >= line.size()) fail("unterminated text");
          switch (line[i]) {
            case '"': s.push_back('"'); break;
            case '\\': s.push_back('\\'); break;
            case 'n': s.push_back('\n'); break;
            case 't': s.push_back('\t'); break;
            // The call moves i to the last hex digit, and the loop's own step then leaves the
            // escape.
            case 'u': s += unicodeEscape(line, i); break;
            default: fail(std::string("unknown escape \\") + line[i]);
          }
        }
        ++i;
        tokens_.push_back({true, s});
      } else {
        // A quote or # also ends a bare word, so text 5"x" still splits into three tokens.
        size_t b = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"' &&
               line[i] != '#')
          ++i;
        tokens_.push_back({false, std::string(line.substr(b, i - b))});
      }
    }
  }

  // "\uXXXX" at line[i] == 'u': answers its UTF-8 form and leaves i on the
  // last hex digit.
  std::string unicodeEscape(std::string_view line, size_t& i) {
    // The four digits lie at i + 1 to i + 4, so i + 4 must be a valid index.
    if (i + 4 >= line.size()) fail("short \\u escape");
    char16_t u = 0;
    for (int k = 1; k <= 4; ++k) {
      char h = line[i + static_cast<size_t>(k)];
      int v = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
      if (v < 0) fail("bad \\u escape");
      u = static_cast<char16_t>(u * 16 + v);
    }
    i += 4;
    return kbu::convertFromUnicode(&u, 1, KBU_TEXTENCODING_UTF8);
  }

  // The count includes the keyword: text 5 "x" has 3 items.
  void expectCount(size_t n) {
    if (tokens_.size() != n) fail("expected " + std::to_string(n) + " items on the line");
  }
  const std::string& word(size_t i) {
    if (i >= tokens_.size() || tokens_[i].quoted) fail("expected a keyword");
    return tokens_[i].text;
  }
  uint16_t number(size_t i) {
    const std::string& w = word(i);
    // Five digits at most keep stoul from overflowing, and the digit check refuses signs. 00007
    // passes, 000007 does not.
    if (w.empty() || w.size() > 5 || w.find_first_not_of("0123456789") != std::string::npos) fail("expected a number");
    unsigned long v = std::stoul(w);
    if (v > 65535) fail("number out of range");
    return static_cast<uint16_t>(v);
  }
  const std::string& quoted(size_t i) {
    if (i >= tokens_.size() || !tokens_[i].quoted) fail("expected a quoted text");
    return tokens_[i].text;
  }

  // Writes the number of UTF-16 units and then the units, without a terminator: "Hi" becomes 2,
  // 0x48, 0x69. A count too large for 16 bits does not get out, because the callers pass the words
  // on to resource, which refuses such a length.
  static void putText(Words& w, const std::string& utf8) {
    std::u16string u = kbu::convertToUnicode(utf8.data(), utf8.size(), KBU_TEXTENCODING_UTF8);
    w.push_back(static_cast<uint16_t>(u.size()));
    w.insert(w.end(), u.begin(), u.end());
  }

  Words resource(uint16_t id, RESOURCE_TYPE type, const Words& body) {
    // The length counts the header's three words too: the 3 words of "Hi" give 2 * (3 + 3) = 12
    // bytes. An inner resource counts again in the outer one, so the limit holds for a whole
    // block.
    size_t bytes = 2 * (3 + body.size());
    if (bytes > 65535) fail("resource longer than 65535 bytes");
    Words r{id, type, static_cast<uint16_t>(bytes)};
    r.insert(r.end(), body.begin(), body.end());
    return r;
  }

  // Lines up to the block's "end"; each handed to `line`.
  template <typename F>
  void block(F line) {
    // Blocks nest through the handler: for a table line, choices calls table, which runs its own
    // block and consumes its own end before this loop reads on.
    while (true) {
      if (!nextLine()) fail("missing \"end\"");
      if (!tokens_[0].quoted && tokens_[0].text == "end") {
        expectCount(1);
        return;
      }
      line(word(0));
    }
  }

  Words choices(uint16_t id) {
    std::vector<Words> tables;
    block([&](const std::string& kw) {
      if (kw != "table") fail("expected \"table\" or \"end\"");
      expectCount(1);
      tables.push_back(table());
    });
    // The count stands ahead of the tables, so they are collected first.
    Words body{1, static_cast<uint16_t>(tables.size())};
    for (const Words& t : tables) body.insert(body.end(), t.begin(), t.end());
    return resource(id, kChoiceTables, body);
  }

  Words table() {
    // An optional tells an empty pattern from a missing one. If a pattern or types line is
    // repeated, the last one counts.
    std::optional<std::string> pattern, types;
    std::vector<std::pair<uint16_t, std::string>> choices;
    std::vector<std::string> images;
    block([&](const std::string& kw) {
      if (kw == "pattern" || kw == "types") {
        expectCount(2);
        (kw == "pattern" ? pattern : types) = quoted(1);
      } else if (kw == "choice") {
        expectCount(3);
        choices.emplace_back(number(1), quoted(2));
      } else if (kw == "image") {
        expectCount(2);
        images.push_back(quoted(1));
      } else {
        fail("unknown table line \"" + kw + "\"");
      }
    });
    // The flag word says which parts follow, in this fixed order whatever the order of the lines.
    // Choices set two bits because they are stored as two lists: a pattern with choices gives 1 +
    // 4 + 8 = 13.
    uint16_t flags = (pattern ? 1 : 0) | (types ? 2 : 0) | (choices.empty() ? 0 : 4 | 8) | (images.empty() ? 0 : 16);
    Words body{flags};
    if (pattern) putText(body, *pattern);
    if (types) putText(body, *types);
    if (!choices.empty()) {
      body.push_back(static_cast<uint16_t>(choices.size()));
      // The texts come first and the numbers after them, in the same order and each list with its
      // own count: 3 "a" and 7 "b" become 2, the two texts, 2, 3, 7.
      for (const auto& c : choices) putText(body, c.second);
      body.push_back(static_cast<uint16_t>(choices.size()));
      for (const auto& c : choices) body.push_back(c.first);
    }
    if (!images.empty()) {
      body.push_back(static_cast<uint16_t>(images.size()));
      for (const auto& name : images) {
        Words img;
        putText(img, name);
        Words r = resource(0, RSC_IMAGE, img);
        body.insert(body.end(), r.begin(), r.end());
      }
    }
    return resource(0, kChoiceTable, body);
  }

  Words members(uint16_t id) {
    std::vector<Words> entries;
    block([&](const std::string& kw) {
      if (kw != "member") fail("expected \"member\" or \"end\"");
      expectCount(3);
      Words m{3};
      putText(m, quoted(1));
      putText(m, quoted(2));
      entries.push_back(resource(0, kMemberTranslation, m));
    });
    Words body{1, static_cast<uint16_t>(entries.size())};
    for (const Words& e : entries) body.insert(body.end(), e.begin(), e.end());
    return resource(id, kMemberTranslator, body);
  }

  std::string_view text_;
  size_t pos_ = 0;
  size_t lineNo_ = 0;
  std::vector<Token> tokens_;
};

}  // namespace

bool ResCompiler::compile(std::string_view text, ResMgr& mgr, std::string* error) {
  std::map<uint16_t, Words> resources;
  try {
    // Parsing finishes before the manager is touched, so a failure leaves its old resources in
    // place.
    resources = Parser(text).run();
  } catch (const Failure& f) {
    if (error) *error = f.message;
    return false;
  }
  mgr.image_.clear();
  mgr.index_.clear();
  for (const auto& [id, words] : resources) {
    // The index holds word offsets, taken before the words are appended: after a first resource of
    // 12 bytes the second starts at 6.
    mgr.index_[id] = static_cast<uint32_t>(mgr.image_.size());
    mgr.image_.insert(mgr.image_.end(), words.begin(), words.end());
  }
  // Taken before the padding is added, so the padding does not count as resource data.
  mgr.imageEnd_ = static_cast<uint32_t>(mgr.image_.size());
  mgr.image_.resize(mgr.image_.size() + kPaddingWords, 0);
  return true;
}
