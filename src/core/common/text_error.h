// An error told by a message of the text tables, so that a window can show
// it in the user's language. what() is the English text.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/settings/text_tables.h"

namespace trelvo {

class TextError : public std::runtime_error {
 public:
  // values fill the message's "%s" markers, left to right.
  explicit TextError(int messageId, std::vector<std::string> values = {});
  // Words of another program (a server's reply, a library's error), shown as
  // they are in every language.
  explicit TextError(std::string text);

  int MessageId() const { return messageId_; }  // 0 for another program's words
  const std::vector<std::string>& Values() const { return values_; }
  // The message as tables have it.
  std::string Text(const TextTables& tables) const;

 private:
  int messageId_;
  std::vector<std::string> values_;
};

}  // namespace trelvo
