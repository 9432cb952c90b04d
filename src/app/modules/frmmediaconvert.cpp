/*
 * Shows a progress window while a video or sound file is converted, and lets the user cancel it.
 * Convert resets the cancel flag and shows the window, then runs trelvo::ConvertMedia on the
 * calling thread. The converter's progress callback moves the bar and pumps the event queue, so
 * Cancel or Escape can set cancelled_. The callback's return value then tells the converter
 * whether to go on. A cancelled conversion ends silently, and any other conversion error is shown
 * as a message.
 */
#include "app/modules/frmmediaconvert.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/application.h"
#include "app/common/controls.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "core/settings/text_tables.h"

namespace fs = std::filesystem;

// CustomizeWindowHint with only WindowTitleHint gives a title bar without a close box, so Cancel
// and Escape are the ways out.
TfrmMediaConvert::TfrmMediaConvert(const trelvo::TextTables& texts, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), texts_(texts) {
  setObjectName(QStringLiteral("frmMediaConvert"));
  setWindowTitle(tr("Converting"));
  // Modal to the whole program while shown without exec(): the module window
  // behind it stays out of reach until the conversion ends.
  setWindowModality(Qt::ApplicationModal);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  lblConverting = NewLabel(this, "lblConverting", QString());
  lblConverting->setTextFormat(Qt::PlainText);
  layout->addWidget(lblConverting);
  pbConvert = new QProgressBar(this);
  pbConvert->setObjectName(QStringLiteral("pbConvert"));
  // The converter reports a fraction, which the callback scales to this range. For example, 0.456
  // becomes 45, because the cast truncates.
  pbConvert->setRange(0, 100);
  pbConvert->setMinimumWidth(320);
  layout->addWidget(pbConvert);
  bbCancel = NewButton(this, "bbCancel", tr("Cancel"));
  layout->addLayout(NewButtonRow({bbCancel}));
  connect(bbCancel, &QPushButton::clicked, this, &TfrmMediaConvert::bbCancelClick);
}

void TfrmMediaConvert::bbCancelClick() { cancelled_ = true; }

// QDialog::reject is not called, so Escape does not hide the window. It only raises the flag, and
// the next progress callback passes it on.
void TfrmMediaConvert::reject() { cancelled_ = true; }

bool TfrmMediaConvert::Convert(const fs::path& source, const fs::path& target, trelvo::MediaKind kind) {
  const std::string name = source.filename().string();
  lblConverting->setText(QStr(trelvo::FormatText(texts_.Caption(trelvo::cap::kConvertingMedia), {name})));
  pbConvert->setValue(0);
  // The flag is reset here so that a cancel from an earlier conversion does not stop this one.
  cancelled_ = false;
  show();
  // This lets the window paint before the conversion blocks the thread.
  QCoreApplication::processEvents();
  emit ConversionStarted(this);
  try {
    trelvo::ConvertMedia(source, target, kind, [this](double done) {
      pbConvert->setValue(static_cast<int>(done * 100));
      // The user's clicks reach Cancel here; the converter is looked at again
      // at once afterwards.
      QCoreApplication::processEvents();
      // Returning false asks the converter to stop, and the stop comes back as a MediaConvertError
      // whose Cancelled() is true.
      return !cancelled_;
    });
  } catch (const trelvo::MediaConvertError& error) {
    // The window is hidden before any message box, so the message is not shown behind it.
    hide();
    if (!error.Cancelled())
      ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kMediaNotConverted), {name, StdStr(ErrorText(error))}),
                  MsgType::Error);
    return false;
  }
  hide();
  return true;
}
