/*
 * Turns the recognizer's text output into values: a cue list from its cue file and single messages
 * from its standard error. readMouthCues checks that the file opens and is not too long, then
 * leaves the line rules and the cue count to parseMouthCues. parseRecognizerMessage shares no
 * state with them; it tries JSON first and falls back to a loose text search.
 */
#include "lipsync/MouthCues.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Free functions have no class context of their own, so their texts are looked up under
// LipSyncPopup.
QString tr(const char* text) {
    return QCoreApplication::translate("LipSyncPopup", text);
}

} // namespace

bool parseMouthCues(const QByteArray& bytes, QList<MouthCue>& cues, QString* error) {
    cues.clear();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(blanks, Qt::SkipEmptyParts);
        // "12 AI" becomes frame 12 with shape "ai"; "12" alone and "12 AI x" are dropped.
        if (parts.size() != 2)
            continue;
        bool frameOk = false;
        bool shapeIsNumber = false;
        const int frame = parts.at(0).toInt(&frameOk, 10);
        // Only the flag is wanted: "12 34" is a pair of numbers, not a cue.
        parts.at(1).toInt(&shapeIsNumber, 10);
        if (frameOk && !shapeIsNumber)
            cues.append({frame, parts.at(1).trimmed().toLower()});
    }
    if (cues.size() < 2) {
        if (error)
            *error = tr("Invalid Rhubarb data file.");
        return false;
    }
    return true;
}

bool readMouthCues(const QString& path, QList<MouthCue>& cues, QString* error) {
    // Cleared before the early returns too, so a file that fails to open does not leave an earlier
    // file's cues behind.
    cues.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("Unable to open Rhubarb output: %1").arg(file.errorString());
        return false;
    }
    // A cue file is small: a longer file is none, and is not read whole.
    if (file.size() > maxMouthCueFileBytes) {
        if (error)
            *error = tr("Invalid Rhubarb data file.");
        return false;
    }
    return parseMouthCues(file.read(maxMouthCueFileBytes), cues, error);
}

RecognizerMessage parseRecognizerMessage(const QByteArray& standardError) {
    // Text that is not exactly one JSON document gives an empty object, so the type test fails and
    // the loose read below takes over. Two messages on two lines go that way.
    const QJsonObject object = QJsonDocument::fromJson(standardError.trimmed()).object();
    if (object.value(QLatin1String("type")).isString()) {
        const QJsonValue value = object.value(QLatin1String("value"));
        return {object.value(QLatin1String("type")).toString(),
                value.isDouble() ? QString::number(value.toDouble()) : value.toString(),
                object.value(QLatin1String("reason")).toString(),
                object.value(QLatin1String("level")).toString(),
                object.value(QLatin1String("message")).toString()};
    }
    QString text = QString::fromUtf8(standardError).simplified();
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    // Escaped quotes go together with their backslash; removing the plain quotes first would leave
    // the backslashes in the text.
    text.remove(QLatin1String("\\\""));
    text.remove(QLatin1Char('"'));
    RecognizerMessage message;
    // With the quotes gone, a key stands directly before its colon. For {"type": "progress",
    // "value": 0.4} the parts become "type: progress" and "value: 0.4"; level and message stay
    // empty on this path.
    const qsizetype start = text.indexOf(QLatin1String("type:"));
    if (start < 0)
        return message;
    text = text.mid(start);
    text.remove(QLatin1Char('{'));
    text.remove(QLatin1Char('}'));
    for (const QString& rawPart : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString part = rawPart.trimmed();
        if (part.startsWith(QLatin1String("type:")))
            message.type = part.mid(5).trimmed();
        else if (part.startsWith(QLatin1String("value:")))
            message.value = part.mid(6).trimmed();
        else if (part.startsWith(QLatin1String("reason:")))
            message.reason = part.mid(7).trimmed();
    }
    return message;
}
