/*
 * Sets, toggles, clears and steps through coloured markers, which the hub keeps in a map from
 * frame to colour. The colour commands go through setMarkerColor, which colours the frames that
 * markerTargetFrames picks. The hub's hasMarkers flag stands beside the map: the edits here keep
 * it in step, and updateHasMarkers derives it again once a project is loaded.
 */
#pragma once

#include "core/HubService.h"

// Timeline markers.
class MarkerService : public HubService {
    Q_OBJECT

public:
    explicit MarkerService(Hub& hub);
    // The markers and their flag are the scene document's.
    void clearSceneState() override {}
    void takeLoadedProject(ProjectSections& sections) override;
    ~MarkerService() override;

    // ---- Markers -------------------------------------------------------------------------------
    QColor markerColorAt(int frame) const;
    QColor markerColorAtIndex(int index) const;
    bool hasMarkerAtIndex(int index) const;
    std::vector<int> markerTargetFrames() const;
    void focusFrame(int frame, bool selectKey);

public slots:
    // Markers.
    void setMarkerColor(QColor color);
    // None of the marker commands reads its flag.
    void greenMarker(bool ignore = false);
    void redMarker(bool ignore = false);
    void blueMarker(bool ignore = false);
    void yellowMarker(bool ignore = false);
    void cyanMarker(bool ignore = false);
    void magentaMarker(bool ignore = false);
    void grayMarker(bool ignore = false);
    void blackMarker(bool ignore = false);
    void whiteMarker(bool ignore = false);
    void toggleMarker(bool ignore = false);
    void nextMarkerColor(bool ignore = false);
    void nextMarker(bool ignore = false);
    void previousMarker(bool ignore = false);
    void clearAllMarkers(bool ignore = false);

public:
    void updateHasMarkers();
};
