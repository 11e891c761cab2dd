/*
 * Sets a dynamic property that style sheet selectors can match without a button subclass.
 */
#include "widgets/SwatchButton.h"

#include <QAbstractButton>
#include <QVariant>

void markSwatchButton(QAbstractButton* button) {
    if (button)
        button->setProperty("swatchButton", true);
}
