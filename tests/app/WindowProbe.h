#pragma once

#include "XServerView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// Meets every window the program opens as a user does, on a display where a
// window manager stacks and focuses them, and notes what a user would have
// found wrong. A new window must come up on top with the keyboard focus and
// take a key typed through the X server: a file dialog gets a file picked
// (its path and Return), a message box Return, any other window Escape. No
// command may act while it is open, and once the last one closes the main
// window takes a click and a key within a second. Menus are answered from a
// plan of entry texts, or noted and closed when the plan runs out.
class WindowProbe : public QObject {
    Q_OBJECT

public:
    struct Entry {
        QString text;
        QString id;
        bool enabled = true;
        bool submenu = false;
    };
    struct Reached {
        QString opener;
        QString window;
    };

    // The main window, and the file and folder a file dialog gets picked.
    WindowProbe(QWidget* mainWindow, const QString& pickedFile, const QString& pickedFolder,
                const QString& saveFolder);
    ~WindowProbe() override;

    // Input through the X server, waited for until the program has it (or,
    // blocked, never will).
    void click(const QPoint& global);
    void typeKey(Qt::Key key);

    // What opens the windows that follow, for the notes; a new opener also
    // takes the visible windows as known.
    void beginOpener(const QString& opener);
    // The file an open dialog gets from now on.
    void setPickedFile(const QString& path) { m_pickedFile = path; }
    // Answers a window its own way instead (input through click and typeKey);
    // true when it did.
    void setAnswer(std::function<bool(QWidget*)> answer) { m_customAnswer = std::move(answer); }
    // The entries to choose in the menus that open next, outermost first.
    void setMenuPlan(const QStringList& texts) { m_plan = texts; }
    // The entries of the last menu that opened with the plan run out.
    const QList<Entry>& lastMenuEntries() const { return m_entries; }
    // The next popup shown while none is kept is checked but stays open,
    // for what it holds to be opened in turn.
    void keepNextPopupOpen(bool keep) { m_keepFirst = keep; }
    QWidget* keptWindow() const { return m_kept; }
    // Handles what is open until no menu or new window is left.
    void settle();
    // The main window takes a click on the quiet spot and a key within a
    // second; noted when not.
    void checkMainWindowTakesInput(QWidget* quietSpot);
    // Closes the kept window through the X server (Escape), as checked.
    void closeKeptWindow();

    const QList<Reached>& reached() const { return m_reached; }
    const QStringList& faults() const { return m_faults; }

private:
    void tick();
    void answerMenu(QMenu* menu);
    QWidget* newWindow(const QWidget* besides = nullptr) const;
    void handleWindow(QWidget* window);
    // Stacked above every other shown window of the program.
    bool isOnTop(QWidget* window);
    bool onTopWithFocus(QWidget* window);
    void answer(QWidget* window);
    void forceClose(QWidget* window);
    QString describe(const QWidget* window) const;
    void fault(const QString& text);
    void awaitDelivery(int releasesBefore);

    QWidget* m_main;
    QString m_pickedFile;
    QString m_pickedFolder;
    QString m_saveFolder;
    int m_saves = 0;
    std::function<bool(QWidget*)> m_customAnswer;
    XServerView m_x;
    // A menu entry chosen, its key not yet sent.
    bool m_choicePending = false;
    QString m_opener;
    QStringList m_plan;
    QList<Entry> m_entries;
    bool m_keepFirst = false;
    QPointer<QWidget> m_kept;
    QSet<const QWidget*> m_known;
    // Windows being met: a command that acts meanwhile is a fault.
    QList<QPointer<QWidget>> m_openWindows;
    QList<Reached> m_reached;
    QStringList m_faults;
    QList<QMetaObject::Connection> m_commandWatch;
    // Input the main window received, for its check.
    bool m_mainClicked = false;
    bool m_mainKeyed = false;
    int m_releases = 0;
};
