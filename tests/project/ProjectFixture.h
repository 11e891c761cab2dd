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
// Effects of every place a body keeps them: figure and layer effect stacks,
// layer and scene effect clips, every scene-property track, filter, particle
// and light scene effects (one drawing with a user sprite whose file goes into
// the snapshot) and a clip layer with effect keys.
void addRichEffects(SaveSnapshot& snapshot);
// The bytes of a tiny WAV file.
QByteArray tinyWav();
