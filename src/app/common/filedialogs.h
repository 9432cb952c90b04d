// File dialogs: the filter texts of the text tables in Qt's form, and the one
// place where a file dialog is run, so that automated tests can answer it.
#pragma once

#include <functional>
#include <string_view>

#include <QString>
#include <QStringList>

class QFileDialog;

// Converts a filter of the form "Description|pattern;pattern|Description|pattern"
// into Qt's "Description (pattern pattern);;Description (pattern)". A
// description's own trailing "(...)" is replaced by the patterns it stands
// for, and "*.*" becomes "*" (a name without an extension is a file too).
QString QtFileFilter(std::string_view filter);

// Runs the dialog modally and returns the chosen file, empty when the dialog
// was cancelled.
QString ExecFileDialog(QFileDialog& dialog);

// Runs a dialog that lets the user choose several files (ExistingFiles) and
// returns them in the dialog's order; none when the dialog was cancelled. A
// test hook answers such a dialog with the files one a line.
QStringList ExecFileDialogFiles(QFileDialog& dialog);

// A replacement for the dialog, used by automated tests: while set, every
// ExecFileDialog call goes to the hook (with the dialog fully prepared but not
// shown) and returns its answer; an empty answer means cancelled.
using FileDialogHook = std::function<QString(QFileDialog& dialog)>;
// Installs hook (an empty function restores the dialog); returns the previous one.
FileDialogHook SetFileDialogHook(FileDialogHook hook);
