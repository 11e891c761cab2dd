#pragma once

#include <QStringList>

class XmlReader;
struct SceneSettings;

// readSceneInfoChildXml for a project being opened: a scene side past the
// limits is brought within them and said in `adjusted`, for the user to know.
bool readSceneInfoChildXml(XmlReader& reader, SceneSettings& settings, QStringList* adjusted);
