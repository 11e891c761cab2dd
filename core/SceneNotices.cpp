/*
 * Provides the single shared notice channel and emits changes through it.
 */
#include "core/SceneNotices.h"

SceneNotices& SceneNotices::instance() {
    static SceneNotices notices;
    return notices;
}

void tellSceneChange(const SceneChange& change) { emit SceneNotices::instance().changed(change); }
