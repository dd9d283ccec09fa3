// Every text the user meets, in Chinese and in English, by resource id: the
// dialogs' captions and control texts, the window's own strings, and what
// the camera control says.
#ifndef ZELCAM_RES_STRING_TABLE_H
#define ZELCAM_RES_STRING_TABLE_H

#include <initializer_list>
#include <string>
#include <string_view>

#include "res/language.h"

namespace zelcam::res {

struct StringResource {
  int id;
  const char* chinese;  // UTF-8, the text of record
  const char* english;  // UTF-8

  const char* In(Language language) const { return language == Language::English ? english : chinese; }
};

// UTF-8 text of a string resource in the current language, or in the one
// given; empty when there is none.
const char* LoadResourceString(int id);
const char* LoadResourceString(int id, Language language);

// Every string resource, for the Windows resource script and the tests.
const StringResource* StringResourcesBegin();
const StringResource* StringResourcesEnd();

// text with each %1 to %9 replaced by that value, in one pass: a value is
// never searched for placeholders itself. A placeholder without a value
// stays as it is.
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace zelcam::res

#endif
