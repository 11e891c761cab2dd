#pragma once

class QLayout;
class QLayoutItem;
class QString;
class QWidget;

// Names for screen readers: mnemonic marks and trailing colons dropped,
// white space collapsed; a lone "?" is the shortcuts button.
QString normalizeAccessibleText(const QString& text);
// Fills the name (and the focus proxy's) and the description only where
// they are empty, so names a panel set itself win.
void setAccessibleTextIfEmpty(QWidget* widget, const QString& name, const QString& description);
// Names every button, field, list, slider and dock below the root from its
// visible text, placeholder or tooltip.
void annotateAccessibleNames(QWidget* root);
// Pairs each form label with the first control after it in its row and
// names the control after the label.
void wireAccessibleLabels(QLayout* layout);
// The first widget inside that takes the keyboard focus; null when none.
QWidget* findFocusTarget(QWidget* widget);
QWidget* findFocusTargetInItem(QLayoutItem* item);
