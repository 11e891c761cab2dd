#pragma once

#include "motion/LibraryMotionState.h"

#include <QObject>

#include <map>

class Figure;
class Hub;
class MotionService;
class QTimer;
struct MotionPose;

// Library poses and actions on the driven figure: how they are seen and
// played, previewed as the live pose, and written onto the keys.
class LibraryMotion : public QObject {
    Q_OBJECT

public:
    // The preview shows itself through the service's live pose.
    LibraryMotion(Hub& hub, MotionService& motion, MotionPose& livePose);

    // How library poses and actions are seen and played (LibraryMotionSettings).
    double motionTurn() const { return m_library.turn; }
    void setMotionTurn(double radians);
    int motionFacing() const { return m_library.facing; }
    void setMotionFacing(int facing);
    double motionCameraPitch() const { return m_library.pitch; }
    void setMotionCameraPitch(double radians);
    bool motionForeshorten() const { return m_library.foreshorten; }
    void setMotionForeshorten(bool on);
    bool motionMoveFigure() const { return m_library.moveFigure; }
    void setMotionMoveFigure(bool on);
    int motionSpeed() const { return m_library.speed; }
    void setMotionSpeed(int percent);
    // Writes a library pose on the playhead frame, or an action from the
    // playhead (or over first..last, 0-based, for a looping one), onto the
    // driven figure as one undo step. False, with nothing written, while
    // recording, without the library, a mapped limb or an unlocked layer.
    bool applyMotionLibraryItem(bool pose, int index, int firstFrame = -1, int lastFrame = -1);
    // Shows a library pose, or plays an action, on the driven figure at the
    // playhead without writing keys; off stops it. Any setting change above
    // restarts it.
    void setMotionLibraryPreview(bool on, bool isPose, int index);
    bool isMotionLibraryPreviewOn() const { return m_preview.active; }
    // The running preview again, after a setting it shows changed.
    void restartLibraryPreview();
    // The preview's image at its time as the live pose.
    void updateMotionLibraryPreview();
    // One tick of an action's preview.
    void advanceMotionLibraryPreview();
    // Remembers the longest length of each segment of the figure library
    // motion drives, so foreshortening shortens from the rest length.
    void updateRestLengths(const Figure& figure);

private:
    Hub& m_hub;
    MotionService& m_motion;
    MotionPose& m_livePose;
    LibraryMotionSettings m_library;
    LibraryMotionPreview m_preview;
    QTimer* m_previewTimer = nullptr;
    std::map<int, double> m_restLengths;
    int m_restLengthFigure = -1;
};
