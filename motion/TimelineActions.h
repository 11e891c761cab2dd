#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Hub;
class MotionService;
struct MotionClip;

// Library actions and the timeline: an action drawn onto the keys as a stick
// figure, and a figure's keyed frames saved as one of the user's actions.
class TimelineActions : public QObject {
    Q_OBJECT

public:
    TimelineActions(Hub& hub, MotionService& motion);

    // Draws the action as a new coloured stick figure on the current layer,
    // one key a frame from the playhead, facing screen-left or right; one
    // undo step. False, with the reason in `message`, when refused.
    bool placeActionOnTimeline(const MotionClip& take, bool facesLeft, QString* message = nullptr);
    // Saves the first selected figure's mapped limbs over the selected frames
    // as one of the user's library actions, after asking name, body and loop.
    void saveActionFromFrames();
    struct ActionFromFramesChoice {
        QString name;
        bool upperBody = false;
        bool loop = true;
    };
    // What saving from frames asks and tells; tests put their own in place,
    // null restores the real dialog and boxes.
    void setActionFromFramesAsker(std::function<std::optional<ActionFromFramesChoice>()> asker);
    void setActionFromFramesMessages(std::function<void(const QString& text, bool warning)> show);

signals:
    // An action was saved into the user's library from the timeline.
    void capturedActionsChanged();

private:
    Hub& m_hub;
    MotionService& m_motion;
    std::function<std::optional<ActionFromFramesChoice>()> m_actionFromFramesAsker;
    std::function<void(const QString&, bool)> m_actionFromFramesMessages;
};
