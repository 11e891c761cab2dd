#pragma once

#include "io/PsdDocument.h"

#include <QDialog>

#include <functional>
#include <vector>

class QListWidget;

// The groups of a document the user plays as frame sequences, and for each
// the layer order chosen (empty: the default order).
struct PsdFrameGroupChoice {
    std::vector<int> groups;
    std::vector<std::vector<int>> layerOrders;
};

// Offers the document's frame-group candidates in order, each ticked.
class PsdFrameGroupDialog : public QDialog {
    Q_OBJECT

public:
    PsdFrameGroupDialog(QWidget* parent, const PsdDocument& document, const QString& fileName);
    PsdFrameGroupChoice choice() const;

private:
    QListWidget* m_groups = nullptr;
};

using PsdFrameGroupRunner =
    std::function<bool(QWidget* parent, const PsdDocument& document, const QString& fileName,
                       PsdFrameGroupChoice& choice)>;
// False when the user cancels; a set runner replaces the modal dialog.
bool runPsdFrameGroupDialog(QWidget* parent, const PsdDocument& document, const QString& fileName,
                            PsdFrameGroupChoice& choice);
void setPsdFrameGroupRunner(PsdFrameGroupRunner runner);
