/*
 * Builds the Design page: a colour panel fills the upper area and a grid-hint check box sits below
 * it. The panel's refresh signals are forwarded through the page's own signals. The panel reads
 * the project through a lambda that returns project_, so it sees whatever project the page holds
 * at each call. Only a user click on the box emits ImageGridsClicked.
 */
#include "app/design/designpage.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/design/colourpanel.h"

TDesignPage::TDesignPage(const trelvo::TextTables& texts, QWidget* parent) : TSitePage("pageDesign", parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  panelDesignLists = new QWidget(this);
  panelDesignLists->setObjectName(QStringLiteral("panelDesignLists"));
  layout->addWidget(panelDesignLists, 1);
  auto* lists = new QVBoxLayout(panelDesignLists);
  lists->setContentsMargins(0, 0, 0, 0);
  colours = new TColourPanel(TColourPanel::kDesignNames, [this] { return project_; }, texts, panelDesignLists);
  lists->addWidget(colours);
  connect(colours, &TColourPanel::RefreshRequested, this, &TSitePage::RefreshRequested);
  connect(colours, &TColourPanel::DelayedRefreshRequested, this, &TSitePage::DelayedRefreshRequested);
  checkboxHint = new QCheckBox(tr("Show Image Grids"), this);
  checkboxHint->setObjectName(QStringLiteral("checkboxHint"));
  layout->addWidget(checkboxHint);
  connect(checkboxHint, &QCheckBox::clicked, this, &TDesignPage::ImageGridsClicked);
}

void TDesignPage::ShowProject() { colours->ShowDesign(); }

void TDesignPage::ClearProject() {
  ShowImageGrids(false);
  colours->Clear();
}

void TDesignPage::ShowImageGrids(bool on) {
  // The blocker keeps the box's change signals from reaching listeners while the page sets the
  // state itself.
  const QSignalBlocker blocker(checkboxHint);
  checkboxHint->setChecked(on);
}
