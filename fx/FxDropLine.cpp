#include "fx/FxDropLine.h"

FxDropLine::FxDropLine(QWidget* parent)
    : QFrame(parent) {
    setFixedHeight(2);
    setStyleSheet(QStringLiteral("background-color: #4a90e2; border: none;"));
    hide();
}
