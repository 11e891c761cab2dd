#include "fx/FxWidget.h"

FxWidget::FxWidget(QWidget* parent)
    : FxCard(parent) {}
