#pragma once

class QObject;

// Text entry has the keyboard: starting from the receiver when it is a
// widget, else from the focus widget, a line or text edit, a spin box, or a
// combo box that is editable or shows its list.
bool isTextInputFocused(QObject* receiver);
// The object or one of its ancestors records a shortcut.
bool insideKeySequenceEdit(QObject* object);
