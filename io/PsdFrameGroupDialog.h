#pragma once

#include "io/PsdDocument.h"

#include <QDialog>
#include <QPoint>

#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QFrame;
class QLabel;
class QMimeData;
class QPushButton;
class PsdFrameGroupDialog;

// The drag data of one thumbnail: its row and its layer.
inline constexpr char kPsdFrameMimeType[] = "application/x-vexlora-psd-frame";

// The thumbnails of one row; a thumbnail dropped on its own row moves there.
class FrameStrip : public QWidget {
    Q_OBJECT

public:
    FrameStrip(int stripIndex, PsdFrameGroupDialog* dialog, QWidget* parent);
    QBoxLayout* stripLayout() const { return m_layout; }
    // Moves the payload's thumbnail to where x lies among the others;
    // false for data of another row or an unknown layer.
    bool dropPayload(const QMimeData* data, int x);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The layer of a payload of this row; false for any other data.
    bool acceptedLayer(const QMimeData* data, int& layerIndex) const;

    int m_stripIndex;
    PsdFrameGroupDialog* m_dialog;
    QBoxLayout* m_layout;
};

// One frame of a row; dragging it with the left button reorders the row.
class FrameThumb : public QWidget {
    Q_OBJECT

public:
    FrameThumb(int stripIndex, int layerIndex, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_stripIndex;
    int m_layerIndex;
    QPoint m_pressPos;
};

// Asks, for every folder of drawings that may become frames, whether it
// comes in as frames of one clip (in an order the user may drag) or as
// separate parts.
class PsdFrameGroupDialog : public QDialog {
    Q_OBJECT

public:
    PsdFrameGroupDialog(const PsdImportResult& result, const QString& fileName,
                        QWidget* parent = nullptr);

    // The folders of the rows set to frames, in row order.
    std::vector<int> framesFolders() const;
    int rowFolder(int row) const;
    // A row's layers in their current frame order.
    std::vector<int> frameOrder(int row) const;
    int rowCount() const { return int(m_strips.size()); }
    QAbstractButton* framesButton(int row) const;
    QAbstractButton* partsButton(int row) const;
    FrameStrip* strip(int row) const;
    QString summaryText() const;
    void refreshStrip(int row);
    void moveFrame(int row, int from, int to);

private:
    struct FrameStripEntry {
        int folder = -1;
        QString displayName;
        int visibleCount = 0;
        QFrame* stripFrame = nullptr;
        FrameStrip* strip = nullptr;
        QLabel* statusLabel = nullptr;
        std::vector<int> order;
        std::vector<QLabel*> numberLabels;
        std::vector<QLabel*> stateLabels;
        std::vector<bool> hiddenFlags;
        QPushButton* framesButton = nullptr;
        QPushButton* partsButton = nullptr;
    };

    QLabel* m_summaryLabel = nullptr;
    std::vector<FrameStripEntry> m_strips;
    int m_separateCount = 0;
};

using PsdFrameGroupRunner = std::function<bool(
    QWidget* parent, const PsdImportResult& result, const QString& fileName,
    std::vector<int>& framesFolders, std::map<int, std::vector<int>>& frameOrders)>;
// False, with the outputs untouched, when the user cancels; otherwise the
// folders chosen as frames and each one's frame order. A set runner
// replaces the modal dialog.
bool runPsdFrameGroupDialog(QWidget* parent, const PsdImportResult& result, const QString& fileName,
                            std::vector<int>& framesFolders,
                            std::map<int, std::vector<int>>& frameOrders);
void setPsdFrameGroupRunner(PsdFrameGroupRunner runner);
// The folders offered as rows and the layers that come in as their own
// clips whatever is chosen, top of the stack first.
void collectDialogEntries(const PsdImportResult& result, const std::vector<int>& folders,
                          const std::vector<int>& layers, std::vector<int>& offeredFolders,
                          std::vector<int>& separateLayers);
