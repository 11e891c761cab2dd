#include "fx/SceneFxWidget.h"

SceneFxWidget::SceneFxWidget(QWidget* parent)
    : QWidget(parent) {}
