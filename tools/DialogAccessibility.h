#pragma once

class QString;
class QWidget;

// Names a dialog for assistive technology: the dialog (and its focus proxy)
// takes the name (the window title when empty) unless it has one, and the
// description unless it has one or it repeats the name; buttons without a
// name take their text and a label's buddy takes the label's text. Called
// once, at the end of a dialog's construction.
void applyDialogAccessibility(QWidget* dialog, const QString& name, const QString& description);
