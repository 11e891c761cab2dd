#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

// A side panel that docks beside the Properties panel or floats as a tool
// window: a title row with its float/dock and close buttons above the body.
class DockablePanel : public QWidget {
    Q_OBJECT

public:
    explicit DockablePanel(const QString& title, QWidget* parent = nullptr);

    bool isDocked() const { return m_docked; }
    // Records the place, sets the property "docked" for the style sheet and
    // turns the float/dock button around.
    void setDocked(bool docked);
    QToolButton* dockButton() const { return m_dockButton; }

signals:
    void dockToggleRequested();
    void closeRequested();

protected:
    QVBoxLayout* bodyLayout() const { return m_body; }
    // A button of the panel's own, in the title row before the dock button.
    void addTitleButton(QToolButton* button);
    // The window's close button asks the owner, which decides what hides.
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_docked = false;
    QToolButton* m_dockButton = nullptr;
    QVBoxLayout* m_body = nullptr;
    QHBoxLayout* m_titleRow = nullptr;
};
