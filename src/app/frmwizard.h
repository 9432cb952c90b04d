// The wizard: start a new site from a template, open a project file or a
// sample project, or reopen a recent project.
#pragma once

#include <QDialog>

class TfrmMain;

class TfrmWizard : public QDialog {
  Q_OBJECT

 public:
  enum class StartOption { NewSite, OpenProject, OpenSample, RecentProjects };

  explicit TfrmWizard(TfrmMain& main);
  ~TfrmWizard() override;

  // Pre-selects an option of the start page (every show starts there).
  void SelectStartOption(StartOption option);

 private:
  TfrmMain& main_;
};
