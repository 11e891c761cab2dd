#pragma once

#include <QWidget>

// One effect kind in the effect picker: its icon and name; a left release
// inside the row chooses it.
class FxPickerRow : public QWidget {
    Q_OBJECT

public:
    FxPickerRow(int pickerKind, int typeId, QWidget* parent = nullptr);

    int typeId() const { return m_typeId; }
    void setHovered(bool hovered);

signals:
    void chosen(int typeId);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_typeId;
};
