#include "fx/SceneFxWidget.h"

SceneFxWidget::SceneFxWidget(QWidget* parent)
    : FxCard(parent) {}
