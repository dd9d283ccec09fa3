/*
 * Parses a text into a tree of JsonValue by recursive descent, without a separate token stage.
 * Document checks the encoding of the whole text first, so the parsing methods can copy bytes of
 * 0x80 and above as they are. Those methods share the position at_: each starts at the first byte
 * of its construct and, on success, leaves at_ just past it. On failure at_ gives the place to
 * report, and false is passed straight up to ReadJson, which hands out the error.
 */
#include "control/json_reader.h"

#include <array>
#include <cstdint>
#include <unordered_set>

#include "driver/well_formed_utf8.h"

namespace zelcam {
namespace {

// Indexed by JsonProblem, so the order has to be the enum's. An enumerator added without its text
// here shifts the later texts or leaves a null pointer at the end.
constexpr std::array<const char*, static_cast<std::size_t>(JsonProblem::Count)> kProblemTexts = {
    "",
    "the text is not UTF-8",
    "a value is missing",
    "not a JSON value",
    "nested too deeply",
    "text after the end of the JSON value",
    "a quoted name is expected",
    "':' is expected",
    "',' or '}' is expected",
    "',' or ']' is expected",
    "\"{name}\" appears twice",
    "a string is not closed",
    "a control character in a string",
    "unknown escape \\{name}",
    "\\u needs four hex digits",
    "a lone low surrogate",
    "a high surrogate without its low one",
    "a number needs digits",
};

// Where the first byte that is not well-formed UTF-8 is, or text.size().
std::size_t FirstIllFormedByte(const std::string& text) {
  // For "ab", a byte 0xFF and "c", the repaired text has U+FFFD in third place, so the comparison
  // stops at 2. The loop's bound on at + 1 keeps the result below text.size(), which would mean
  // that nothing is wrong.
  const std::string wellFormed = WellFormedUtf8(text);
  if (wellFormed == text) return text.size();
  // Well-formed parts come through unchanged: the first difference is
  // within the first ill-formed part.
  std::size_t at = 0;
  while (at + 1 < text.size() && at < wellFormed.size() && text[at] == wellFormed[at]) ++at;
  return at;
}

// Good for one text: at_ starts at 0 and is not set back.
class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  bool Document(JsonValue& value) {
    const std::size_t illFormed = FirstIllFormedByte(text_);
    if (illFormed != text_.size()) {
      at_ = illFormed;
      return Fail(JsonProblem::NotUtf8);
    }
    SkipSpace();
    if (!Value(value, 0)) return false;
    SkipSpace();
    // "1 2" fails here at column 3, where the second value starts.
    if (at_ != text_.size()) return Fail(JsonProblem::TextAfterTheValue);
    return true;
  }

  JsonError error;

 private:
  bool Fail(JsonProblem problem, std::string name = {}) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    error = {problem, line, column, std::move(name)};
    return false;
  }

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  // Moves at_ only on a full match, so the next word can be tried from the same place. What
  // follows the word is left to the caller: in "truex" the x fails as text after the value.
  bool Literal(const char* word) {
    std::size_t i = 0;
    for (; word[i] != '\0'; ++i)
      if (at_ + i >= text_.size() || text_[at_ + i] != word[i]) return false;
    at_ += i;
    return true;
  }

  // Expects white space to be skipped already. The first byte alone decides which kind of value is
  // read, and depth counts the objects and arrays open around it.
  bool Value(JsonValue& value, int depth) {
    if (at_ >= text_.size()) return Fail(JsonProblem::ValueMissing);
    const char c = text_[at_];
    if (c == '{' || c == '[') {
      // The outermost bracket comes with depth 0, so 16 nested levels pass and the 17th fails.
      // This also bounds the recursion, and with it the stack a hostile or broken text can use.
      if (depth >= kJsonMaxDepth) return Fail(JsonProblem::NestedTooDeeply);
      return c == '{' ? Object(value, depth + 1) : Array(value, depth + 1);
    }
    if (c == '"') {
      value.kind = JsonValue::Kind::String;
      return String(value.text);
    }
    if (c == '-' || (c >= '0' && c <= '9')) return Number(value);
    if (Literal("true") || Literal("false")) {
      value.kind = JsonValue::Kind::Boolean;
      value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';  // "true", not "false"
      return true;
    }
    if (Literal("null")) {
      value.kind = JsonValue::Kind::Null;
      return true;
    }
    return Fail(JsonProblem::NotAValue);
  }

  bool Object(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::Object;
    ++at_;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    // Each name once: a set of the names so far keeps the check linear.
    std::unordered_set<std::string> names;
    // After a comma the loop starts over and insists on a name, so {"a": 1,} fails with
    // NameExpected at the brace.
    for (;;) {
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] != '"') return Fail(JsonProblem::NameExpected);
      // Kept so that a duplicate is reported at its opening quote, not after the name.
      const std::size_t nameAt = at_;
      std::string name;
      if (!String(name)) return false;
      if (!names.insert(name).second) {
        at_ = nameAt;
        return Fail(JsonProblem::DuplicateName, name);
      }
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] != ':') return Fail(JsonProblem::ColonExpected);
      ++at_;
      SkipSpace();
      JsonValue member;
      if (!Value(member, depth)) return false;
      value.members.emplace_back(std::move(name), std::move(member));
      SkipSpace();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == '}') {
        ++at_;
        return true;
      }
      return Fail(JsonProblem::CommaOrBraceExpected);
    }
  }

  bool Array(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::Array;
    ++at_;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      SkipSpace();
      JsonValue item;
      // After a comma a value has to follow: in [1,] the bracket reaches Value and fails as
      // NotAValue.
      if (!Value(item, depth)) return false;
      value.items.push_back(std::move(item));
      SkipSpace();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == ']') {
        ++at_;
        return true;
      }
      return Fail(JsonProblem::CommaOrBracketExpected);
    }
  }

  // Checks the grammar without converting, so no precision or range is lost here; whoever needs
  // the number converts the text.
  bool Number(JsonValue& value) {
    const std::size_t start = at_;
    auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (text_[at_] == '-') ++at_;
    // A leading zero stands alone: "01" is read as 0, and the caller then fails on the 1.
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return Fail(JsonProblem::NumberWithoutDigits);
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return Fail(JsonProblem::NumberWithoutDigits);
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return Fail(JsonProblem::NumberWithoutDigits);
    }
    value.kind = JsonValue::Kind::Number;
    value.text = text_.substr(start, at_ - start);
    return true;
  }

  bool Hex4(uint32_t& unit) {
    if (at_ + 4 > text_.size()) return Fail(JsonProblem::BadUnicodeEscape);
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_++];
      unit <<= 4;
      if (h >= '0' && h <= '9') unit |= static_cast<uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') unit |= static_cast<uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') unit |= static_cast<uint32_t>(h - 'A' + 10);
      else return Fail(JsonProblem::BadUnicodeEscape);
    }
    return true;
  }

  // Writes one to four bytes by the size of code: 0x20AC becomes E2 82 AC. String has already
  // rejected lone surrogates and joined pairs, so none arrives here.
  static void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Appends to out without clearing it, so callers pass an empty string.
  bool String(std::string& out) {
    ++at_;  // the opening quote
    for (;;) {
      if (at_ >= text_.size()) return Fail(JsonProblem::StringNotClosed);
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      // Compared as unsigned: where char is signed, bytes of a multi-byte character are negative
      // and would pass for control characters.
      if (static_cast<unsigned char>(c) < 0x20) return Fail(JsonProblem::ControlCharacterInString);
      if (c != '\\') {
        out += c;
        ++at_;
        continue;
      }
      ++at_;
      if (at_ >= text_.size()) return Fail(JsonProblem::StringNotClosed);
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t unit = 0;
          if (!Hex4(unit)) return false;
          // A low surrogate is valid only as the second half read below, so one met first has no
          // partner.
          if (unit >= 0xDC00 && unit <= 0xDFFF) return Fail(JsonProblem::LoneLowSurrogate);
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            uint32_t low = 0;
            if (at_ + 2 > text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u')
              return Fail(JsonProblem::HighSurrogateAlone);
            at_ += 2;
            if (!Hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return Fail(JsonProblem::HighSurrogateAlone);
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, unit);
          break;
        }
        default: return Fail(JsonProblem::UnknownEscape, std::string(1, e));
      }
    }
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

}  // namespace

const char* JsonProblemText(JsonProblem problem) {
  const auto index = static_cast<std::size_t>(problem);
  // Count or a value outside the enum gives an empty text instead of a read past the table.
  return index < kProblemTexts.size() ? kProblemTexts[index] : "";
}

// A linear search. The pointer goes into members and is valid only while they stay unchanged; a
// value that ReadJson filled as something other than an object has no members and gives nullptr.
const JsonValue* JsonValue::Member(const std::string& name) const {
  for (const auto& member : members)
    if (member.first == name) return &member.second;
  return nullptr;
}

bool ReadJson(const std::string& text, JsonValue& value, JsonError& error) {
  Reader reader(text);
  // Clears what the caller's value held, since parsing appends. After a failure value may hold the
  // part read so far; after a success error is left untouched.
  value = JsonValue{};
  if (reader.Document(value)) return true;
  error = reader.error;
  return false;
}

}  // namespace zelcam
