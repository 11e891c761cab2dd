#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

// The tool-options bar: the rows of the current tool. Setters never emit.
class TopBar : public QWidget {
    Q_OBJECT

public:
    explicit TopBar(QWidget* parent = nullptr);

    // Batches nest: updates stop at the first begin and resume, with one
    // relayout, at the last end.
    void beginBatchUpdate();
    void endBatchUpdate();
    int batchDepth() const { return m_batchDepth; }

    void hideAllToolOptions();
    void setRigFrameLabel(int count);
    void setMoveDragMode(bool visible, bool rotate, bool solo, bool free);
    void setAttachFigureState(bool visible, bool active, bool attached, bool enabled);
    void setJoinFiguresState(bool visible, bool active, bool enabled);
    void setSplitFigureState(bool visible, bool enabled);
    void setTempRootState(bool visible, bool active, bool enabled);
    void setChangeRootState(bool visible, bool enabled);

    QLabel* rigFrameLabel() const { return m_rigFrameLabel; }
    QComboBox* moveDragModeToggle() const { return m_moveDragMode; }
    QPushButton* attachFigureButton() const { return m_attachFigure; }
    QPushButton* joinFiguresButton() const { return m_joinFigures; }
    QPushButton* splitFigureButton() const { return m_splitFigure; }
    QPushButton* tempRootButton() const { return m_tempRoot; }
    QPushButton* changeRootButton() const { return m_changeRoot; }

private:
    void requestRelayout();

    int m_batchDepth = 0;
    bool m_relayoutPending = false;
    QLabel* m_rigFrameLabel = nullptr;
    QComboBox* m_moveDragMode = nullptr;
    QPushButton* m_attachFigure = nullptr;
    QPushButton* m_joinFigures = nullptr;
    QPushButton* m_splitFigure = nullptr;
    QPushButton* m_tempRoot = nullptr;
    QPushButton* m_changeRoot = nullptr;
};
