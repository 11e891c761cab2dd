/*
 * Keeps one process-wide set of held keys and, separately, turns a binding's input codes into the
 * Qt keys they claim. claimedKeys passes the code of each input through appendKeysOfInput, which
 * adds to the caller's list; neither function reads or changes the held set.
 */
#include "motion/MotionKeys.h"

#include "motion/MotionBinding.h"

MotionKeys& MotionKeys::instance() {
    static MotionKeys keys;
    return keys;
}

void MotionKeys::setHeld(int key, bool held) {
    // A set holds a key once, so repeated presses change nothing and a single release clears it.
    if (held)
        m_held.insert(key);
    else
        m_held.remove(key);
}

void appendKeysOfInput(QList<int>& keys, int code) {
    switch (code) {
    case -10:
        keys << Qt::Key_W << Qt::Key_A << Qt::Key_S << Qt::Key_D;
        break;
    case -11:
        keys << Qt::Key_Left << Qt::Key_Right << Qt::Key_Up << Qt::Key_Down;
        break;
    case -12:
        keys << Qt::Key_W << Qt::Key_S;
        break;
    case -13:
        keys << Qt::Key_Up << Qt::Key_Down;
        break;
    case -14:
        keys << Qt::Key_A << Qt::Key_D;
        break;
    case -15:
        keys << Qt::Key_Left << Qt::Key_Right;
        break;
    default:
        // A code such as 65 is itself the key value, Qt::Key_A; 0 to 31 and unlisted negative
        // codes add nothing.
        if (code >= 32)
            keys << code;
        break;
    }
}

QList<int> claimedKeys(const MotionBinding& binding) {
    QList<int> keys;
    for (const int code : {binding.leftEyePad, binding.rightEyePad, binding.blinkPad,
                           binding.turnPad, binding.nodPad})
        appendKeysOfInput(keys, code);
    for (const MotionBinding::MouthKey& key : binding.mouthKeys)
        appendKeysOfInput(keys, key.key);
    for (const MotionBinding::FrameKey& key : binding.frameKeys)
        appendKeysOfInput(keys, key.key);
    for (const MotionBinding::Expression& expression : binding.expressions)
        appendKeysOfInput(keys, expression.source);
    return keys;
}
