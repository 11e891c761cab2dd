#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

struct _XDisplay;

// The X display the tests run on, to find and close the windows of a
// program started as a child process. Windows are X window ids; 0 is none.
class ProgramWindows {
public:
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    // The program's viewable window of that title, waited for until the
    // deadline passes or the program ends. Other tests may show windows of the
    // same title on the same display: only the program's own count.
    unsigned long waitFor(const QProcess& program, const char* title, int timeoutMs);
    // Puts the window above the others: tests running side by side share the
    // display, and a grab of a covered window shows what covers it.
    void raise(unsigned long window);
    // What a window manager sends when the user clicks the close button.
    void requestClose(unsigned long window);
    // Asks the window to close until the program ends (a window blocked by a
    // dialog ignores the request); false when it still runs at the deadline.
    bool closeUntilFinished(QProcess& program, unsigned long window, int timeoutMs);

private:
    unsigned long find(unsigned long root, const char* title, long pid);
    long windowPid(unsigned long window);

    _XDisplay* m_display = nullptr;
};

// Starts the built program with the arguments on the Qt platform (X unless
// told), in the tests' home folder.
void startProgram(QProcess& program, const QStringList& arguments,
                  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                  const QString& platform = QStringLiteral("xcb"));
