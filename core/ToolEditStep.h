#pragma once

class Hub;

// Closes the history's open frame edit as a step of its own with its key as
// it is now (dropped when the key is gone): an entry a gesture cut short left
// open must not take in the next edit; an entry of a key left as it was is
// dropped. The key recorded, else -1.
int closeOpenFrameEdit(Hub& hub);

// The undo step of one tool gesture on one key of the current layer. The
// tool that opens it closes it, at its release or when it is left, so the
// entry never stays open to take in a later edit.
class ToolEditStep {
public:
    // Opens the step on the key before the gesture's first change; nothing
    // when it is open already, undo is off or there is no such key. An entry
    // another gesture left open is closed first as a step of its own.
    void open(Hub& hub, int keyFrame);
    // Open, and still the history's open entry.
    bool isOpen() const;
    // Records the key as it is now; false when the step was not open.
    bool commit(Hub& hub);
    // As a gesture cut short: records the key as it is now and refreshes it.
    void end(Hub& hub);
    // Gives the key back as it was when the step opened; records nothing.
    void cancel(Hub& hub);

private:
    bool m_open = false;
    int m_key = -1;
    int m_layer = -1;
};
