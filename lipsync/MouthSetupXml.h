#pragma once

#include "model/MouthSetup.h"

#include <QString>

class XmlReader;
class XmlWriter;

// "MouthSetup" for a present set-up; nothing otherwise.
void writeMouthSetup(XmlWriter& writer, const MouthSetup& setup);
// Fills the set-up from the "MouthSetup" element the reader stands on and
// leaves the reader at its end. Keys of older files (mouth cue letters) are
// turned into shape keys.
void readMouthSetup(XmlReader& reader, MouthSetup& setup);
