#pragma once

#include "devices/GamepadState.h"
#include "model/MouthSetup.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <utility>

class Figure;

// What live motion mapping asks of the program: the clock, held keys and
// the controller, and facts about the driven figure's clips. Mapping given
// none of these runs the camera part alone.
class MotionMappingServices {
public:
    virtual ~MotionMappingServices() = default;

    // Milliseconds of a steady clock, never 0.
    virtual qint64 nowMs() const = 0;
    virtual bool isMotionKeyHeld(int key) const = 0;
    virtual GamepadState gamepad() const = 0;
    // The content size of a clip; empty when there is no such clip.
    virtual QSizeF clipContentSize(int clipId) const = 0;
    // The scene bounds of a segment of the figure; invalid when it has none.
    virtual QRectF segmentBounds(const Figure& figure, int segmentId) const = 0;
    virtual MouthSetup mouthSetupForSegment(const Figure& figure, int segmentId) const = 0;
    // Images of the segment's image group, else frames of its clip.
    virtual int motionSegmentImageCount(const Figure& figure, int segmentId) const = 0;
    virtual double morphChannelRest(int clipId, const QString& channel) const = 0;
    virtual bool morphChannelHasShapeStops(int clipId, const QString& channel) const = 0;
    // The channel's range in the clip's frames, the last frame having it
    // winning; (0, 1) when none has it.
    virtual std::pair<double, double> morphChannelRange(int clipId,
                                                        const QString& channel) const = 0;
};

// The services' clock, or a steady clock of the process without them.
qint64 motionMappingNow(const MotionMappingServices* services);
