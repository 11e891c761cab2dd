#pragma once

class QObject;

// Text entry has the keyboard (the receiver, or the focus widget without
// one): the key belongs to it, never to a tool or a nudge.
bool isTextInputFocused(QObject* receiver = nullptr);
