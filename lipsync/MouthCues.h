#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One cue of the recognizer's cue file: from this 1-based frame of the
// file's timeline on, the mouth shows the shape (lower case).
struct MouthCue {
    int frame = 0;
    QString shape;

    friend bool operator==(const MouthCue&, const MouthCue&) = default;
};

// Reads the cue file: lines of exactly a whole number and a word; every other
// line (the header among them) is skipped. False, with the message in error,
// when the file cannot be read or holds fewer than two cues; the cues read
// stay in the list.
bool readMouthCues(const QString& path, QList<MouthCue>& cues, QString* error = nullptr);
// The same for the file's bytes.
bool parseMouthCues(const QByteArray& bytes, QList<MouthCue>& cues, QString* error = nullptr);
// The largest cue file read: a real one holds a line per mouth change, a few
// hundred kilobytes for an hour of speech.
constexpr qint64 maxMouthCueFileBytes = 64 * 1024 * 1024;

// One machine-readable message of the recognizer's standard error, in the
// notation {"type": "progress", "value": 0.4},
// {"type": "failure", "reason": "…"} or
// {"type": "log", "level": "Info", "message": "…"}. A line of JSON is read
// whole; other text is read loosely, and when one read holds several
// messages the last type, value and reason win.
struct RecognizerMessage {
    QString type;
    QString value;
    QString reason;
    QString level;
    QString message;
};
// Empty type when the text holds no message.
RecognizerMessage parseRecognizerMessage(const QByteArray& standardError);
