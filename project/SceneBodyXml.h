#pragma once

#include "assets/ProjectAssets.h"

#include <QByteArray>
#include <QString>

class QIODevice;
struct ProjectLoadState;
struct SaveSnapshot;

// The XML scene body of a snapshot. With an asset map (container saves) the
// embedded media go into it and the body refers to them by key.
QByteArray writeProjectBody(const SaveSnapshot& snapshot, AssetMap* assets);

// Reads a body into the state, which the caller made fresh for `state.path`.
// False with `state.error` set when the XML is malformed (with its line), the
// root is not "body", a list number is out of range or the first layer ends
// up without a frame.
bool readSceneBodyXml(const QByteArray& body, ProjectLoadState& state);
// The same from a device, read as the reader goes.
bool readSceneBodyXml(QIODevice& body, ProjectLoadState& state);

// Reads the project or library item at `path` (container, plain or compressed
// body) into a fresh state; never touches the open project.
bool loadProjectFile(const QString& path, ProjectLoadState& state);
// The same from the file's content, read as if it lay at `path`.
bool loadProjectData(QIODevice& device, const QString& path, ProjectLoadState& state);

// What `missing` names, as a list for a message: "2 images, 1 sound".
QString describeMissingAssets(const MissingAssets& missing);

// The complete file content of a project or library-item save.
QByteArray buildProjectContainer(const SaveSnapshot& snapshot);
