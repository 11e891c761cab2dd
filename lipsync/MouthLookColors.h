#pragma once

#include "model/MouthLook.h"

#include <QObject>

class LookColorButton;
class QGridLayout;
class QLabel;

// The colour rows of a generated mouth's look (line with its brush, fill,
// inside, teeth, tongue), as the create-mouth and lip-sync dialogs show
// them. Rows a style has no use for are hidden with their labels.
class MouthLookColors : public QObject {
    Q_OBJECT

public:
    // Fills rows firstRow … firstRow + 4 of the grid.
    MouthLookColors(QGridLayout* grid, int firstRow, const QString& lineTip,
                    const QString& insideTip, QObject* parent);

    // Shows the look's colours and brush without telling.
    void show(const MouthLook& look);
    void readInto(MouthLook& look) const;
    void showRowsForStyle(int style);

    LookColorButton* lineButton = nullptr;
    LookColorButton* fillButton = nullptr;
    LookColorButton* insideButton = nullptr;
    LookColorButton* teethButton = nullptr;
    LookColorButton* tongueButton = nullptr;

signals:
    // A colour or the line's brush picked by the user.
    void changed();

private:
    QLabel* insideLabel = nullptr;
    QLabel* teethLabel = nullptr;
    QLabel* tongueLabel = nullptr;
};
