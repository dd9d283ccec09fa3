// A small, strict JSON reader for the settings files: the whole text is one
// value, strings are UTF-8, numbers keep their text.
#ifndef ZELCAM_CTL_JSON_READER_H
#define ZELCAM_CTL_JSON_READER_H

#include <string>
#include <utility>
#include <vector>

namespace zelcam::ctl {

struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;  // a string's content, or a number as written
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;  // in file order, names unique

  const JsonValue* Member(const std::string& name) const;
};

// False with the place and reason in error for text that is not one JSON
// value (trailing text, a duplicate name and nesting deeper than 16 levels
// included).
bool ReadJson(const std::string& text, JsonValue& value, std::string& error);

}  // namespace zelcam::ctl

#endif
