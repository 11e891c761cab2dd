#pragma once

#include <QSet>

class QLayout;
class QLayoutItem;
class QObject;
class QString;
class QWidget;

// Names for screen readers, derived from what the controls already show.
// A dialog calls applyDialogAccessibility once when it is built.

// Mnemonic marks and trailing colons dropped, white space collapsed.
QString cleanAccessibleText(const QString& text);
// Fills the name (and the focus proxy's) and the description only where
// they are empty, so names a dialog set itself win.
void applyAccessibleText(QWidget* widget, const QString& name, const QString& description);
// Names every button, field, list, slider and dock below the root from its
// visible text, placeholder or tooltip.
void labelChildWidgets(QObject* root);
// Pairs each label with the first control after it in its row (or box) as
// its buddy and names the control after the label, in nested layouts too.
void labelLayoutBuddies(QLayout* layout);
// The first widget inside that can take the keyboard focus; null when none.
QWidget* findLabelTarget(QWidget* widget, QSet<QWidget*>& visited);
QWidget* findLayoutItemTarget(QLayoutItem* item);
// Names the dialog (its window title when the name is empty), then its
// controls and its labels' buddies.
void applyDialogAccessibility(QWidget* dialog, const QString& name, const QString& description);
