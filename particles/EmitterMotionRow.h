#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;

// The row under an emitter value that animates it: the animate switch, the
// previous key, add or remove the key at the edit frame, the next key, and
// what the frame holds. It keeps no keys: it shows what setKeys gave it and
// calls its callbacks.
class EmitterMotionRow : public QWidget {
    Q_OBJECT

public:
    // Empty texts give the location's.
    EmitterMotionRow(QWidget* parent, const QString& label = QString(),
                     const QString& tooltip = QString());

    // Shows the key frames of a track at the edit frame.
    void setKeys(const std::vector<int>& keyFrames, int frame);
    template <typename Key> void setKeys(const std::vector<Key>& keys, int frame) {
        std::vector<int> frames;
        for (const Key& key : keys)
            frames.push_back(key.frame);
        setKeys(frames, frame);
    }

    QToolButton* animateButton() const { return m_animate; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* keyButton() const { return m_key; }
    QToolButton* nextButton() const { return m_next; }
    QLabel* statusLabel() const { return m_status; }

    std::function<void()> toggleAnimated;
    std::function<void()> toggleKey;
    std::function<void()> gotoPreviousKey;
    std::function<void()> gotoNextKey;

private:
    QToolButton* m_animate = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_key = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_status = nullptr;
};
