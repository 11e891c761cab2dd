/*
 * Keeps one shared instance whose held keys form a set, so repeated presses count once.
 */
#include "core/motion/MotionKeys.h"

MotionKeys& MotionKeys::instance() {
    static MotionKeys keys;
    return keys;
}

void MotionKeys::setHeld(int key, bool held) {
    if (held)
        m_held.insert(key);
    else
        m_held.remove(key);
}
