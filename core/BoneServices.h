#pragma once

#include "core/FeatureInterface.h"

#include <QPointF>

#include <map>
#include <utility>

class Figure;

// What the scene services ask of the rig: canvas input presses bone curve
// handles and drags bones, deleting the selection takes the selected bone, and
// the in-between matches two keys' bones and reads their posed handles. The
// rig service implements it; the program's composition hands it over.
class BoneServices {
public:
    virtual bool pressBoneCurveHandle(QPointF point, bool doubleClick) = 0;
    // What the last press did to the rig that a double-click ends on: a bone
    // curve straightened, a rig edit target set. Asking forgets both.
    struct PressMarks {
        bool curveStraightened = false;
        bool editTargetSet = false;
    };
    virtual PressMarks takePressMarks() = 0;
    virtual bool boneDragging() const = 0;
    virtual void dragBone(QPointF point) = 0;
    virtual bool finishBoneDrag() = 0;
    virtual void deleteSelectedBone(bool withChildren) = 0;
    // Adds to target the bone segments of source it lacks; true when it added any.
    virtual bool reconcileBoneSegments(Figure& target, const Figure& source) const = 0;
    virtual bool skinBonesDiffer(const Figure& a, const Figure& b) const = 0;
    // Each skin bone's curve handles in its own chord frame, by segment id.
    virtual std::map<int, std::pair<QPointF, QPointF>>
    skinBoneHandles(const Figure& figure) const = 0;

protected:
    ~BoneServices() = default;
};

inline BoneServices& boneServices() {
    return FeatureInterface<BoneServices>::get("the rig");
}
inline void setBoneServices(BoneServices* services) {
    FeatureInterface<BoneServices>::set(services);
}
