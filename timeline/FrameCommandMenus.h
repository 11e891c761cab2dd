#pragma once

class Hub;
class QMenu;

// Fill a timeline's context menu with the registered frame commands, so each
// entry shows the action's own text, icon and shortcut. An action whose
// enabled state a builder sets gets its previous state back when the menu
// hides, so the shortcut elsewhere keeps working.

// With a play range set, "Clear Play Range" and a separator.
void addPlayRangeActions(QMenu* menu, Hub* hub);
// Toggle marker, the marker colours and, with markers, the marker steps.
void addMarkerActions(QMenu* menu, Hub* hub);
// Clipboard, new frames, tweens, selection, moves, delete, then the markers.
void addFrameEditActions(QMenu* menu, Hub* hub);
// Moving and ripple-retiming the selected keys; nothing without a selection.
void addFrameMoveActions(QMenu* menu, Hub* hub);
// The classic strip's menu on the key at that index: clipboard, duplicate and
// tweens, moves and delete, markers, and the camera key commands unless the
// scene's marks are hidden. No entry's enabled state is touched.
void addStripFrameActions(QMenu* menu, Hub* hub, int keyIndex, bool marksHidden);
