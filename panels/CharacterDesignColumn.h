#pragma once

#include <QPointer>
#include <QWidget>

class CharacterPanel;
class ColorPickerPopup;
class QSplitter;
class QVBoxLayout;

// The column of the Character workspace beside the canvas: a colour picker
// for the active tool, the character panel and a pane that can host another
// panel (the morphs panel while it is docked).
class CharacterDesignColumn : public QWidget {
    Q_OBJECT

public:
    explicit CharacterDesignColumn(QWidget* parent = nullptr);

    // Moves the widget into the host pane, releasing any other one.
    void hostWidget(QWidget* widget);
    // Takes the hosted widget out of the pane's layout (it stays a child of
    // the pane until re-parented) and hides the pane.
    void releaseHostedWidget();
    // Shows, enables and loads the picker for the active tool.
    void syncColorPicker();

    QWidget* hostedWidget() const { return m_hosted; }
    QWidget* hostPane() const { return m_hostPane; }
    CharacterPanel* panel() const { return m_panel; }
    ColorPickerPopup* colorPicker() const { return m_picker; }
    QSplitter* splitter() const { return m_splitter; }

private:
    void updateSplitter();

    ColorPickerPopup* m_picker = nullptr;
    CharacterPanel* m_panel = nullptr;
    QWidget* m_hostPane = nullptr;
    QVBoxLayout* m_hostLayout = nullptr;
    QSplitter* m_splitter = nullptr;
    QPointer<QWidget> m_hosted;
    bool m_syncing = false;
};
