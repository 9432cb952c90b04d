#include "core/common/text_error.h"

#include <utility>

namespace trelvo {

TextError::TextError(int messageId, std::vector<std::string> values)
    : std::runtime_error(FormatText(TextTables::EnglishMessage(messageId), values)),
      messageId_(messageId),
      values_(std::move(values)) {}

std::string TextError::Text(const TextTables& tables) const { return FormatText(tables.Message(messageId_), values_); }

}  // namespace trelvo
