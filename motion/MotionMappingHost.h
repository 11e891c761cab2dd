#pragma once

#include "motion/MotionMappingServices.h"

#include <QElapsedTimer>

class Group;
class Hub;

// The program's answers to live motion mapping: the scene's clips, image
// groups and mouth set-ups, the held motion keys and the first controller.
class MotionMappingHost final : public MotionMappingServices {
public:
    explicit MotionMappingHost(Hub& hub);

    qint64 nowMs() const override;
    bool isMotionKeyHeld(int key) const override;
    GamepadState gamepad() const override;
    QSizeF clipContentSize(int clipId) const override;
    QRectF segmentBounds(const Figure& figure, int segmentId) const override;
    MouthSetup mouthSetupForSegment(const Figure& figure, int segmentId) const override;
    int motionSegmentImageCount(const Figure& figure, int segmentId) const override;
    double morphChannelRest(int clipId, const QString& channel) const override;
    bool morphChannelHasShapeStops(int clipId, const QString& channel) const override;
    std::pair<double, double> morphChannelRange(int clipId, const QString& channel) const override;

private:
    const Group* clip(int clipId) const;

    Hub& m_hub;
    QElapsedTimer m_clock;
};
