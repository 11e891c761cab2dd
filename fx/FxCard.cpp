#include "fx/FxCard.h"

FxCard::FxCard(QWidget* parent)
    : QWidget(parent) {}
