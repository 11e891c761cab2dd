/*
 * Keeps the Hub by reference, so the Hub must outlive the service.
 */
#include "core/DirectorService.h"

DirectorService::DirectorService(Hub& director)
    : QObject(nullptr)
    , m_director(director) {}
