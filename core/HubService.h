#pragma once

#include "core/DirectorTypes.h"

class Hub;
class ProjectSections;

// A part of the hub's work with the state it owns. It reaches the scene
// and the other services through the hub it was made for, and is known to
// that hub from the moment it is made, so New and Open reach every service.
class HubService : public QObject {
    Q_OBJECT

public:
    explicit HubService(Hub& hub);
    ~HubService() override;

    // New and Open, first, even when they are refused (while playing or
    // saving): what runs live over the old scene stops.
    virtual void stopLiveWork() {}
    // New and Open, once the old scene's records are gone: forgets what the
    // service held of that scene (selections, sessions, previews, takes), so
    // it starts as in a fresh program. A service that holds nothing of a
    // scene says so in its own body.
    virtual void clearSceneState() = 0;
    // New only, after the empty scene stands; Open reads what a file holds.
    virtual void resetForNewScene() {}
    // Open only, once the opened scene's records stand in the hub: takes
    // what is its own of the file (a part may be moved out).
    virtual void takeLoadedProject(ProjectSections&) {}
    // Every save, on this thread: writes its own part into what is saved.
    virtual void giveSavedProject(ProjectSections&) const {}

protected:
    Hub& m_hub;
};
