#include "core/DirectorService.h"

DirectorService::DirectorService(Director& director)
    : QObject(nullptr)
    , m_director(director) {}
