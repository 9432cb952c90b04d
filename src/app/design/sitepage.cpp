/*
 * Gives each site page the object name it was built with.
 */
#include "app/design/sitepage.h"

TSitePage::TSitePage(const char* objectName, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(objectName));
}
