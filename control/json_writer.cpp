/*
 * Builds JSON by appending to one string, with a stack of open objects and arrays to place the
 * separators. Inside an object Key writes the comma, and afterKey_ tells the value that follows to
 * write none. Each Begin needs its End, and Key an open object, because levels_.back() is used
 * unchecked.
 */
#include "control/json_writer.h"

#include <cstdio>

#include "driver/well_formed_utf8.h"

namespace zelcam {

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : WellFormedUtf8(text)) {
    // Unsigned, so that UTF-8 bytes from 0x80 up are copied, not taken for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // A value outside any object or array gets no separator.
  if (levels_.empty()) return;
  if (!levels_.back().empty) text_ += ", ";
  levels_.back().empty = false;
}

JsonWriter& JsonWriter::Key(const char* name) {
  Level& level = levels_.back();
  // One open level means the outermost object; members of inner ones stay on one line.
  const bool lines = layout_ == Layout::MembersOnLines && levels_.size() == 1;
  if (lines) {
    text_ += level.empty ? "\n  " : ",\n  ";
  } else if (!level.empty) {
    text_ += ", ";
  }
  level.empty = false;
  text_ += JsonString(name) + ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  text_ += '{';
  levels_.push_back({true});
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  text_ += '[';
  levels_.push_back({false});
  return *this;
}

void JsonWriter::Close(char bracket) {
  // Worked out before pop_back drops the level. An empty outermost object stays {} on one line.
  const bool lines = layout_ == Layout::MembersOnLines && levels_.size() == 1 &&
                     levels_.back().object && !levels_.back().empty;
  levels_.pop_back();
  if (lines) text_ += '\n';
  text_ += bracket;
  if (levels_.empty() && layout_ == Layout::MembersOnLines) text_ += '\n';
}

JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::String(const std::string& text) {
  BeforeValue();
  text_ += JsonString(text);
  return *this;
}

JsonWriter& JsonWriter::Number(int64_t number) {
  BeforeValue();
  text_ += std::to_string(number);
  return *this;
}

JsonWriter& JsonWriter::Boolean(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  text_ += "null";
  return *this;
}

}  // namespace zelcam
