#pragma once

#include "lipsync/MouthCues.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The lip-sync work folder in the per-user cache, made when missing. The
// WAV, the cue file and the script of a run live only there.
QString lipSyncWorkDir();
// The recognizer beside the program: "rhubarb/rhubarb", else "rhubarb",
// else the program's own recognizer; empty when none is there. Only that
// folder is searched.
QString findRhubarbExecutable(const QString& programFolder);
// The file name of the program's own recognizer.
QString ownRecognizerName();

// One run of the recognizer on a WAV file: builds its argument list, starts
// it, follows its progress and waits for it with the event loop running, so
// that the window stays alive and Cancel can end it.
class RecognizerRun : public QObject {
    Q_OBJECT

public:
    struct Request {
        QString executable;
        QString wavPath;
        QString cuePath;
        int sceneFps = 24;
        // Written to the work folder and passed along when not blank.
        QString script;
        bool phonetic = false;
    };

    explicit RecognizerRun(QObject* parent = nullptr);
    ~RecognizerRun() override;

    // Asks the recognizer for the classic ten-shape set by its own name for it.
    static inline const QString shapeSetFlag = QStringLiteral("--datUsePrestonBlair");
    // The frame rate of the cue file: the scene's, kept within 24..100.
    static int cueFrameRate(int sceneFps);
    // The arguments in the order the recognizer expects; scriptPath may be
    // empty.
    static QStringList arguments(const Request& request, const QString& scriptPath);
    // The command line as text for reports only: the process gets a list.
    static QString commandText(const QString& executable, const QStringList& arguments);

    // True when the recognizer ended normally with code 0; false, with the
    // reason in error, otherwise.
    bool run(const Request& request, QString* error = nullptr);
    // Kills a running recognizer; run() then returns false.
    void cancel();

    // A message line is kept up to this many bytes; a longer one is left
    // out with a note saying so. Past maxNotes notes, one note says the rest
    // were left out.
    static constexpr qsizetype maxMessageBytes = 64 * 1024;
    static constexpr qsizetype maxNotes = 1000;

    int progress() const { return m_progress; }
    const QString& failureText() const { return m_failureText; }
    // The notes the recognizer logged in the last run, "Level: message".
    const QStringList& notes() const { return m_notes; }
    const QString& lastCommandText() const { return m_commandText; }

signals:
    void progressChanged(int percent);

private:
    void readStandardError();
    void takeLinePart(QByteArrayView part);
    void finishLine();
    void applyMessage(const RecognizerMessage& message);
    void addNote(const QString& note);

    QProcess m_process;
    int m_progress = 0;
    bool m_cancelled = false;
    QString m_failureText;
    QStringList m_notes;
    QString m_commandText;
    QByteArray m_pendingError; // the start of a message line still being written
    bool m_pendingCut = false; // the line ran past maxMessageBytes
    bool m_readingError = false;
};
