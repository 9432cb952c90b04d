// What the tests of the module settings windows share: the window opened by
// a command of the main window and answered inside the test, the module's
// folders in the working site and in the application folder, the menu tree
// and the module's list as the user sees them, and pictures to import.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <QDialog>
#include <QImage>
#include <QList>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QtTest>

#include "app/mainwindow/frmmain.h"
#include "core/document/project.h"

#include "support/app_test_support.h"
#include "support/test_support.h"

using testsupport::MenuItem;
using testsupport::ModuleSiteDocument;

// Runs body on the window of type Window opened by open (a click of the
// user's); body closes it as the user would. Other dialogs go to other
// (rejected when none). False when no such window came.
template <typename Window>
bool RunModuleWindow(const std::function<void()>& open, const std::function<void(Window&)>& body,
                     const std::function<int(QDialog&)>& other = {}) {
  bool ran = false;
  DialogAnswer answer([&](QDialog& dialog) {
    auto* window = qobject_cast<Window*>(&dialog);
    if (!window) return other ? other(dialog) : int(QDialog::Rejected);
    ran = true;
    body(*window);
    return dialog.result();
  });
  open();
  return ran;
}

// The single node of the tree with caption, searched in every level; null
// (and a warning) when there is none or more than one.
inline QTreeWidgetItem* Node(QTreeWidget* tree, const QString& caption) {
  const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.size() != 1) qWarning("no single node %s", qPrintable(caption));
  return found.value(0);
}

// The texts of the list's rows, top to bottom.
inline QStringList ListRows(const QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows.append(list->item(i)->text());
  return rows;
}

// A 40x30 picture of one colour, its format by the file's extension.
inline void WritePicture(const std::filesystem::path& file, Qt::GlobalColor color) {
  std::filesystem::create_directories(file.parent_path());
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(color);
  QVERIFY(picture.save(QString::fromStdString(file.string())));
}

// A window test on a module: its folder in the working site
// ("zqcontent/<module>"), its source in the application folder and the
// folder the user's own files come from (<outside> below the root).
class ModuleWindowTest : public WindowTest {
 protected:
  ModuleWindowTest(std::string module, std::string outside)
      : module_(std::move(module)), outside_(std::move(outside)) {}

  std::filesystem::path Module() const { return folders_.workDir / "zqcontent" / module_; }
  std::filesystem::path Source() const { return folders_.appDir / module_; }
  std::filesystem::path Outside(const std::string& name) const {
    return std::filesystem::path(root_->path().toStdString()) / outside_ / name;
  }

  // type and src of the menu item as the open document has them.
  std::string Link(const trelvo::ItemRef& item) const {
    const std::string path = trelvo::TProject::MenuItemPath(item);
    return w_->Project->GetAttribute(path, "type") + " " + w_->Project->GetAttribute(path, "src");
  }

  // Makes the item with caption the current one in the menu tree.
  void SelectItem(const QString& caption) { w_->treeMenu->setCurrentItem(Node(w_->treeMenu, caption)); }

 private:
  std::string module_;
  std::string outside_;
};
