#pragma once

#include <QList>
#include <QSet>

struct MotionBinding;

// The keys held down for the motion drive. The key filter hands a key over
// only while the driven figure's binding claims it; a release is delivered
// for every held key, so no key stays held.
class MotionKeys {
public:
    static MotionKeys& instance();

    bool isHeld(int key) const { return m_held.contains(key); }
    void setHeld(int key, bool held);
    void clearHeld() { m_held.clear(); }

private:
    QSet<int> m_held;
};

// The keys one input code claims: the key pairs and groups, or a single key
// (a code of 32 or more); none for the camera, sticks, triggers and buttons.
void appendKeysOfInput(QList<int>& keys, int code);
// The keys the binding's eyes, blink, turn, nod, mouth keys, frame keys and
// expressions claim, in that order; duplicates may occur.
QList<int> claimedKeys(const MotionBinding& binding);
