// The layer service is made here, with the one question every view asks of
// it and its buttons for a new scene; the commands live in
// LayerServiceCommands.cpp and LayerServiceFx.cpp.
#include "core/frames/LayerService.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "widgets/DeferredIcon.h"

#include <QAction>

LayerService::LayerService(Hub& hub)
    : HubService(hub) {}

LayerService::~LayerService() = default;

void LayerService::clearSceneState() {
    // The layer buttons show the one layer a new scene has.
    if (QAction* first = Commands::instance()->find(QStringLiteral("layer0"))) {
        first->setIcon(deferredIcon(QStringLiteral(":/Resources/layer1.png")));
        first->setToolTip(tr("Layer 1; hold for visibility"));
        first->setChecked(true);
    }
    for (const QString& id : {QStringLiteral("layer1"), QStringLiteral("layer2")}) {
        if (QAction* action = Commands::instance()->find(id))
            action->setChecked(false);
    }
}

bool LayerService::getLayerVisible(int layerIndex) const {
    return layerIndex >= 0 && layerIndex < int(m_hub.layers.size()) &&
           m_hub.layers[std::size_t(layerIndex)].visible;
}
