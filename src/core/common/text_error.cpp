/*
 * Formats the English what() text at construction and keeps the id and values, so Text can format
 * the message again from other tables.
 */
#include "core/common/text_error.h"

#include <utility>

namespace trelvo {

TextError::TextError(int messageId, std::vector<std::string> values)
    : std::runtime_error(FormatText(TextTables::EnglishMessage(messageId), values)),
      messageId_(messageId),
      values_(std::move(values)) {}

// Id 0 marks another program's words; the text is stored as the only value, and Text returns it in
// every language.
TextError::TextError(std::string text) : std::runtime_error(text), messageId_(0), values_{std::move(text)} {}

std::string TextError::Text(const TextTables& tables) const {
  if (messageId_ == 0) return values_.front();
  return FormatText(tables.Message(messageId_), values_);
}

}  // namespace trelvo
