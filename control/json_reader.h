// A small, strict JSON reader for the settings files: the whole text is one
// value of UTF-8, strings are UTF-8, numbers keep their text.
#ifndef ZELCAM_CONTROL_JSON_READER_H
#define ZELCAM_CONTROL_JSON_READER_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zelcam {

struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;  // a string's content, or a number as written
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;  // in file order, names unique

  const JsonValue* Member(const std::string& name) const;
};

// Why a text is not one JSON value.
enum class JsonProblem {
  None,
  NotUtf8,
  ValueMissing,
  NotAValue,
  NestedTooDeeply,
  TextAfterTheValue,
  NameExpected,
  ColonExpected,
  CommaOrBraceExpected,
  CommaOrBracketExpected,
  DuplicateName,       // name: the name
  StringNotClosed,
  ControlCharacterInString,
  UnknownEscape,       // name: the escape's letter
  BadUnicodeEscape,
  LoneLowSurrogate,
  HighSurrogateAlone,
  NumberWithoutDigits,
  Count
};

struct JsonError {
  JsonProblem problem = JsonProblem::None;
  std::size_t line = 0;    // from 1
  std::size_t column = 0;  // from 1, in bytes
  std::string name;        // what the problem names, as in the text
};

// English, with "{name}" where the error's name goes.
const char* JsonProblemText(JsonProblem problem);

inline constexpr int kJsonMaxDepth = 16;

// False, with what and where in error, for text that is not one JSON value:
// text that is not UTF-8, trailing text, a duplicate name and nesting
// deeper than kJsonMaxDepth levels included. Linear in the text's length.
bool ReadJson(const std::string& text, JsonValue& value, JsonError& error);

}  // namespace zelcam

#endif
