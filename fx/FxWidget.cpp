#include "fx/FxWidget.h"

FxWidget::FxWidget(QWidget* parent)
    : QWidget(parent) {}
