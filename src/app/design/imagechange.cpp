/*
 * Turns an image change request into a resizer run. A file that can be opened goes to the resizer,
 * and a missing file is reported in a message box with its path. The other outcomes return none
 * without a message.
 */
#include "app/design/imagechange.h"

#include "app/common/messagebox.h"
#include "core/common/helpers.h"
#include "core/settings/text_tables.h"

std::optional<TResizerResult> RunImageChange(QWidget* parent, const trelvo::TImageChange& change,
                                             const trelvo::TextTables& texts) {
  using Result = trelvo::TImageChange::Result;
  switch (change.result) {
    case Result::Open:
      return RunImageResizer(parent, change.Request);
    case Result::FileMissing:
      ShowMessage(trelvo::FormatText(texts.Message(trelvo::msg::kFileDoesNotExist), {change.File.string()}),
                  MsgType::Information, MsgButtons::Ok);
      return std::nullopt;
    case Result::NoImage:
    case Result::CannotChange:
      return std::nullopt;
  }
  return std::nullopt;
}
