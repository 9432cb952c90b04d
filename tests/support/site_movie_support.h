// What the web-view tests of a whole site share: a copy of the shipped
// application folder, the start-up wizard's way to a new site, and the state
// the template's movie reports of itself.
#pragma once

#include <filesystem>
#include <initializer_list>

#include <QJsonObject>

#include "app/mainwindow/frmmain.h"
#include "core/common/folders.h"

class QWebEngineView;

// The program's folders below base (see MakeAppFolders) with the shipped
// application folder's entries copied into base/app and the web player
// linked rather than copied.
trelvo::AppFolders ShippedAppFolders(const std::filesystem::path& base, std::initializer_list<const char*> entries);

// The start-up wizard's way to a new site: "Create New Flash Website", the
// first template, Open. shown is set when the wizard came.
TfrmMain::WizardHook NewSiteFromTheFirstTemplate(bool& shown);

// What the movie in the view shows, as it reports it; an empty object while
// there is no movie or it gives no answer.
QJsonObject MovieState(QWebEngineView& view);
