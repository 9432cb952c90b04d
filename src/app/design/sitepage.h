// A page of the main window that edits site-wide parts of the open project's
// document ("Main Information", "Design", "HTML"). The main window composes
// the pages: it hands each one the project object whenever that is replaced
// and tells it when a project has been opened or closed. A page changes the
// document through the core's calls and asks the window for the rest (the
// modified flag, the preview) through its signal. The site design features
// fill their pages by deriving from this class.
#pragma once

#include <QWidget>

namespace trelvo {
class TProject;
}

class TSitePage : public QWidget {
  Q_OBJECT

 public:
  // objectName: the name the translations and the tests address the page by.
  TSitePage(const char* objectName, QWidget* parent);

  // The project object the page edits from now on; it always exists while
  // the window does, and has no document loaded while no project is open.
  void AttachProject(trelvo::TProject* project) { project_ = project; }
  // A project has been opened: fill the controls from its document without
  // asking for a refresh.
  virtual void ShowProject() {}
  // The project has been closed: empty the controls quietly.
  virtual void ClearProject() {}

 signals:
  // The page has changed the document: it is unsaved, and the preview shows
  // it after a refresh.
  void RefreshRequested();
  // The page has changed the document with a control that changes it in many
  // small steps (a slider): the preview follows one second after the last
  // step. The page marks the project modified itself.
  void DelayedRefreshRequested();

 protected:
  trelvo::TProject* project_ = nullptr;
};
