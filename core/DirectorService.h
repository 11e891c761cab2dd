#pragma once

#include "core/DirectorTypes.h"

class Hub;

// A part of the Director's work with the state it owns. It reaches the
// scene and the other services through the Director it was made for.
class DirectorService : public QObject {
    Q_OBJECT

public:
    explicit DirectorService(Hub& director);

protected:
    Hub& m_director;
};
