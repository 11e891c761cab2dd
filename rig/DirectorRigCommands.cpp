/*
 * Answers two rig commands with a message alone: neither changes a figure, and deletion stays
 * silent while rigTargetFigureId is negative.
 */
#include "core/Director.h"

#include "core/UnavailableCommand.h"
#include "rig/RigService.h"

void RigService::applyRigToFrames(int) {
    reportUnavailableCommand(m_director, tr("Applying a rig to other frames"));
}

void RigService::deleteSelectedBone(bool) {
    if (rigTargetFigureId < 0)
        return;
    m_director.showTransientStatus(tr("The image or clip host and root bone cannot be deleted."),
                                   4000);
}
