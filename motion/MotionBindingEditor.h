#pragma once

#include "motion/MotionBinding.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class Figure;
class Hub;
class MotionService;
struct LiveMotionState;
struct MotionPose;

// Editing the selected figure's motion binding: its pads, channels,
// expressions and mouth, and picking the segments its parts bind to.
class MotionBindingEditor : public QObject {
    Q_OBJECT

public:
    // Edits reach the running drive's memory and pose of the service.
    MotionBindingEditor(Hub& hub, MotionService& motion, LiveMotionState& liveState,
                        MotionPose& livePose);

    void setMotionPartPad(int part, int input);
    // Face parts: 1 left eye, 2 right eye, 3 blink, 4 turn, 5 nod (6 mouth).
    void setMotionFacePad(int facePart, int input);
    void setMotionBlinkChannel(const QString& channel);
    void setMotionTurnChannel(const QString& channel);
    void setMotionNodChannel(const QString& channel);
    int motionPickPart() const { return m_pickPart; }
    int motionPickFacePart() const { return m_pickFacePart; }
    int motionPickExpression() const { return m_pickExpression; }
    // The look the selected figure's binding keeps for the mouth style, the
    // style's preset without a binding.
    MouthLook mouthLookForStyle(int style) const;
    // Stores the look for the style and makes it the generated mouth's
    // style; an equal look changes nothing.
    void setMouthLook(int style, MouthLook look);
    // Setters of the motion panel.
    void setMotionBlinkSkew(int skew);
    void setMotionTurnSpeed(int speed);
    void setMotionNodSpeed(int speed);
    void setMotionExpressionChannel(int row, const QString& channel);
    void setMotionExpressionSource(int row, int input);
    void setMotionExpressionSpeed(int row, int speed);
    void clearExpressionTarget(int row);
    void removeMotionExpression(int row);
    // Swaps the left and right limbs, eyes and limb groups.
    void mirrorMotionBinding();
    // Whether the limb group takes library motion; on without a binding.
    bool motionLimbEnabled(int group) const;
    void setMotionLimbEnabled(int group, bool on);
    // Appends an expression row to the selected figure's binding and arms
    // it for the next pick.
    void addExpression();
    // The armed part again disarms it and removes its mapping.
    void toggleMotionPartPick(int part);
    void toggleFacePickMode(int facePart);
    // The same row again disarms; another row disarms part and face picking.
    void toggleExpressionPick(int row);
    // Binds the segment to whatever is armed, then disarms.
    void assignPickedSegment(int segmentId);
    // A click on the stage while a pick is armed: binds the segment under
    // it. False leaves the click to the canvas.
    bool pickBindSegmentAt(QPointF scenePoint);
    void clearMotionPartBinding(int part);
    void clearFaceBinding(int facePart);
    // The driven figure's segments with their labels, in segment order.
    std::vector<std::pair<int, QString>> motionSegmentChoices() const;
    // Empty when unmapped; "Missing" when the segment is gone.
    QString motionPartLabel(int part) const;
    // The morph channels of the clip the segment shows, in first-seen order.
    QStringList motionChannelNames(int segmentId) const;
    // No part, face part or expression row waits for a pick.
    void disarmPicks();

    // The mouth of the binding.
    int mouthTiming() const; // 1..3 frames a mouth holds; 1 without a binding
    void setMouthTiming(int timing);
    // These two act only on an existing binding.
    void setMouthStyle(int style);
    void setMouthLips(bool on);
    // True: the live mouth swaps the set-up's drawings; false: it drives its morph.
    void setMouthClip(bool drawings);
    void setMouthOpenClosed(bool on);
    void setMouthOpenButton(int input);
    // One pad per stop, one key per stop or drawing, taken from the others; 0 clears.
    void setMorphStopButton(double pos, int pad);
    void setMorphStopKey(double pos, int key);
    void setFrameKey(int frame, int key);

private:
    // The first selected figure's binding, made when missing; null without one.
    MotionBinding* editedBinding();
    void changed(bool modified);
    QString segmentLabel(const Figure& figure, int segmentId) const;
    void reapplyLiveMouth();

    Hub& m_hub;
    MotionService& m_motion;
    LiveMotionState& m_liveState;
    MotionPose& m_livePose;
    int m_pickPart = -1;
    int m_pickFacePart = 0;
    int m_pickExpression = -1;
};
