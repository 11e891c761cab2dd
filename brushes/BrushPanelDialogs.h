#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QAction;
class QMenu;
class QPoint;
class QWidget;

// The modal dialogs and menus the brush panel's commands open. The panel uses
// these real ones unless it is given another set (tests script the answers).
class BrushPanelDialogs {
public:
    virtual ~BrushPanelDialogs() = default;

    // Yes / No with No as the default; true for Yes.
    virtual bool question(QWidget* parent, const QString& title, const QString& text);
    virtual void warning(QWidget* parent, const QString& title, const QString& text);
    virtual void information(QWidget* parent, const QString& title, const QString& text);
    // Empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& filter);
    virtual QStringList openFileNames(QWidget* parent, const QString& caption,
                                      const QString& filter);
    virtual QString saveFileName(QWidget* parent, const QString& caption,
                                 const QString& proposedFile, const QString& filter);
    // A window-modal text popup with the text preset and selected; the entered
    // text when closed with OK.
    virtual std::optional<QString> textInput(QWidget* parent, const QString& title,
                                             const QString& prompt, const QString& text);
    // The same with a check box below the line edit; its state is read back
    // into optionChecked when the popup is accepted.
    virtual std::optional<QString> textInputWithOption(QWidget* parent, const QString& title,
                                                       const QString& prompt, const QString& text,
                                                       const QString& optionLabel,
                                                       bool& optionChecked);
    // The chosen action; null when the menu closed without a choice.
    virtual QAction* execMenu(QMenu& menu, const QPoint& globalPosition);

    // The real dialogs.
    static BrushPanelDialogs& standard();
};
