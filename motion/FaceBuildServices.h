#pragma once

#include <QPointF>

#include <vector>

class Group;
class QString;
struct CartoonMouth;
struct EyeOptions;
struct MouthLook;
struct Segment;
enum EyeStyle : int;

// What the motion service asks of lip sync: its set-up popup and the mouth
// and eye dialogs, and the builders of mouth and eye clips and of a mouth
// drawn from tracked lips. The lip-sync service implements it; the program's
// composition hands it over.
class FaceBuildServices {
public:
    virtual void openLipSyncPopup(bool fromMenu) = 0;
    virtual void openCreateMouthDialog(int figureId, int segmentId, int layerIndex, int key) = 0;
    virtual void openCreateEyesDialog(int figureId, int segmentId, int layerIndex, int key) = 0;
    virtual Group buildMouthClip(int clipId, int figureId, double length, int style,
                                 const MouthLook& look, const QString& name) const = 0;
    virtual void buildEyeClip(Group& clip, int figureId, double length, EyeStyle style,
                              const EyeOptions& options, bool twoEyes) const = 0;
    virtual void drawGeneratedMouth(Segment& segment, const std::vector<QPointF>& outerRing,
                                    const std::vector<QPointF>& innerRing, int style,
                                    const CartoonMouth& values, const MouthLook& look) const = 0;

protected:
    ~FaceBuildServices() = default;
};

FaceBuildServices& faceBuildServices();
void setFaceBuildServices(FaceBuildServices* services);
