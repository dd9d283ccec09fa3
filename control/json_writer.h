// A small JSON writer: what zelcam-ctl prints with --json and what a
// settings file holds. Whatever bytes a string holds, the text written is
// well-formed UTF-8 and JSON.
#ifndef ZELCAM_CONTROL_JSON_WRITER_H
#define ZELCAM_CONTROL_JSON_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace zelcam {

class JsonWriter {
 public:
  enum class Layout {
    OneLine,          // {"a": 1, "b": [1, 2]}
    MembersOnLines,   // the outermost object's members one a line, indented by two
  };
  explicit JsonWriter(Layout layout = Layout::OneLine) : layout_(layout) {}

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the next member of the object being written.
  JsonWriter& Key(const char* name);
  JsonWriter& String(const std::string& text);
  JsonWriter& Number(int64_t number);
  JsonWriter& Boolean(bool value);
  JsonWriter& Null();

  // The text so far; a whole value once every object and array is ended.
  const std::string& Text() const { return text_; }

 private:
  void BeforeValue();
  void Close(char bracket);
  struct Level {
    bool object;
    bool empty = true;
  };
  Layout layout_;
  std::string text_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

// A JSON string literal, quotes included: control characters, the quote and
// the backslash escaped, and what is not well-formed UTF-8 replaced by
// U+FFFD, one for each ill-formed part.
std::string JsonString(const std::string& text);

}  // namespace zelcam

#endif
