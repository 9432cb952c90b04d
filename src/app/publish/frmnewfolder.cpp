/*
 * Asks for a name and creates that folder inside the publish dialog's current target. On success
 * the new folder is selected in the publish dialog's tree, which makes it the new target. The
 * dialog keeps a reference to the publish dialog and reads its target and texts through it. An
 * event filter on all three widgets makes Enter run the same path as OK.
 */
#include "app/publish/frmnewfolder.h"

#include <filesystem>
#include <system_error>

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/application.h"
#include "app/common/controls.h"
#include "app/common/qtstrings.h"
#include "app/publish/frmpublish.h"
#include "core/settings/text_tables.h"

namespace fs = std::filesystem;

TfrmNewFolder::TfrmNewFolder(TfrmPublish& publish) : QDialog(&publish), publish_(publish) {
  setObjectName(QStringLiteral("frmNewFolder"));
  setWindowTitle(tr("New Folder Name"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewLabel(this, "lblNewFolder", tr("New Folder Name:")));
  editNewFolder = new QLineEdit(this);
  editNewFolder->setObjectName(QStringLiteral("editNewFolder"));
  editNewFolder->setFont(QFont(QStringLiteral("Arial")));
  layout->addWidget(editNewFolder);

  butCreate = NewButton(this, "butCreate", tr("&OK"));
  butCreate->setDefault(true);
  butCancel = NewButton(this, "butCancel", tr("&Cancel"));
  layout->addLayout(NewButtonRow({butCreate, butCancel}));

  // The filter sits on the edit and on both buttons, so Enter is caught wherever the focus is.
  for (QWidget* widget : {static_cast<QWidget*>(editNewFolder), static_cast<QWidget*>(butCreate),
                          static_cast<QWidget*>(butCancel)})
    widget->installEventFilter(this);
  connect(butCreate, &QPushButton::clicked, this, &TfrmNewFolder::butCreateClick);
  connect(butCancel, &QPushButton::clicked, this, &TfrmNewFolder::butCancelClick);
}

void TfrmNewFolder::butCreateClick() {
  // 1. The name as typed, behind the target and one separator.
  std::string path = publish_.Target().string();
  // With no target there is nothing to build on: nothing is created and the dialog stays open.
  if (path.empty()) return;
  // A target of "/s" and the name "a" give "/s/a". A target that already ends in '/' gets no
  // second separator.
  if (path.back() != '/') path += '/';
  path += StdStr(editNewFolder->text());
  const fs::path folder = fs::path(path);
  // 2. An existing folder is no error.
  std::error_code ec;
  // create_directory returns false without setting an error when the directory already exists. The
  // error code is kept only for the report below.
  fs::create_directory(folder, ec);
  // 3. The new folder becomes the target through the tree's selection.
  if (!publish_.SelectFolder(folder)) {
    // An error from creating the folder comes first. With no error, the path exists but is not a
    // selectable folder.
    const std::string why = ec ? ec.message() : publish_.Texts().Caption(trelvo::cap::kNotAFolder);
    ShowErrorReport(QStr(trelvo::FormatText(publish_.Texts().Message(trelvo::msg::kCannotCreateFolder), {path, why})));
    return;
  }
  // 4.
  accept();
}

void TfrmNewFolder::butCancelClick() { reject(); }

bool TfrmNewFolder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Returning true consumes Enter even when the name is empty. The key therefore never reaches
      // the dialog's default-button handling, and an empty name does nothing.
      if (!editNewFolder->text().isEmpty()) butCreateClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
