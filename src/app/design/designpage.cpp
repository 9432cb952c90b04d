#include "app/design/designpage.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

TDesignPage::TDesignPage(QWidget* parent) : TSitePage("pageDesign", parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  panelDesignLists = new QWidget(this);
  panelDesignLists->setObjectName(QStringLiteral("panelDesignLists"));
  layout->addWidget(panelDesignLists, 1);
  checkboxHint = new QCheckBox(tr("Show Image Grids"), this);
  checkboxHint->setObjectName(QStringLiteral("checkboxHint"));
  layout->addWidget(checkboxHint);
  connect(checkboxHint, &QCheckBox::clicked, this, &TDesignPage::ImageGridsClicked);
}

void TDesignPage::ClearProject() { ShowImageGrids(false); }

void TDesignPage::ShowImageGrids(bool on) {
  const QSignalBlocker blocker(checkboxHint);
  checkboxHint->setChecked(on);
}
