#pragma once

#include "model/Figure.h"
#include "project/SaveSnapshot.h"

// Values chosen to be exact in the body's number formats, so that a read-back
// equals the original field for field.
Segment richSegment(int id, int parent);
Figure richFigure(int id);
// A snapshot using every element the body reader and writer know.
SaveSnapshot richSnapshot();
// The media sections of a rich snapshot: sounds, markers, thumbnails, images,
// clips and characters.
void addRichMedia(SaveSnapshot& snapshot);
// The bytes of a tiny WAV file.
QByteArray tinyWav();
