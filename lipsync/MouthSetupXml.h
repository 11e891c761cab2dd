#pragma once

#include "model/MouthSetup.h"

#include <QString>

class XmlReader;
class XmlWriter;

// Drawing indexes a "Role" may name; a file asking for more is not followed,
// so that it cannot make the role list huge.
constexpr int maxMouthDrawingIndex = 99999;

// "MouthSetup" for a present set-up; nothing otherwise.
void writeMouthSetup(XmlWriter& writer, const MouthSetup& setup);
// Fills the set-up from the "MouthSetup" element the reader stands on and
// leaves the reader at its end. Keys of older files (mouth cue letters) are
// turned into shape keys.
void readMouthSetup(XmlReader& reader, MouthSetup& setup);

// The shape key of an older mouth cue letter ("A" … "H", "X"); empty for any
// other text. Clears `exact` for "c", whose mouth serves both "ai" and "e".
QString cueLetterToPhonemeKey(const QString& letter, bool* exact);
// Turns cue-letter keys of the phoneme map into shape keys.
void convertCueLetterKeys(MouthSetup& setup);
