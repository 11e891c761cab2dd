#pragma once

#include <QSet>

// The keys of key-driven motion expressions: those the driven figure's
// binding reads while a motion drive or recording runs, and those held down.
// A release is delivered for every held key, so no key stays held.
class MotionKeys {
public:
    static MotionKeys& instance();

    // A motion drive or recording names the keys it reads when it starts,
    // and none when it stops.
    void setBoundKeys(QSet<int> keys) { m_bound = std::move(keys); }
    bool isBound(int key) const { return m_bound.contains(key); }
    bool isHeld(int key) const { return m_held.contains(key); }
    void setHeld(int key, bool held);

private:
    QSet<int> m_bound;
    QSet<int> m_held;
};
