#pragma once

#include "core/DirectorTypes.h"

class Hub;

// A part of the hub's work with the state it owns. It reaches the scene
// and the other services through the hub it was made for.
class HubService : public QObject {
    Q_OBJECT

public:
    explicit HubService(Hub& hub);

protected:
    Hub& m_hub;
};
