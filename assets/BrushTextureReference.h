#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class XmlAttributes;
class XmlWriter;

// Stable references to brush indices. Pack, user and project ids depend on the
// order of registration, so every stored brush index carries a {kind, id}
// reference that names the same texture or stamp in any run; on reading, a
// resolvable reference wins over the stored number.

QString brushTextureReferenceKind(int index);
QString brushTextureRefId(int index);

// The brush index a reference names; when nothing matches, fallbackIndex if it
// is a user or project asset or a built-in index, else -1 (a pack index in a
// file may name another pack entry today).
int resolveBrushTextureRef(const QString& kind, const QString& id, int fallbackIndex);

// {"kind", "id"} when both are known, and always "index".
QJsonObject brushTextureRefJson(int index);
// As brushTextureRefJson, with pack references turned into the user
// references under which an exported pack carries its assets.
QJsonObject portableBrushTextureRefJson(int index);
bool readBrushTextureRef(const QJsonObject& object, int& index, QString* error);
// As readBrushTextureRef, restricted to fill textures.
bool readFillTextureRef(const QJsonObject& object, int& index, QString* error);

// <elementName kind=".." id="..">index</elementName>
void writeBrushTextureReferenceXml(XmlWriter& writer, const QString& elementName, int index);
// The kind and id attributes alone, into an element the caller has opened.
void writeBrushTextureReferenceAttributes(XmlWriter& writer, int index);
// The brush index of a reference element: a resolvable kind/id pair wins; the
// element's number counts only when no pair is given or when it names an
// index that is safe to fall back to; else -1.
int readBrushTextureReferenceXml(const XmlAttributes& attributes,
                                 const QString& elementText);

// An asset key usable as one file or folder name: trimmed, with slashes,
// control characters and leading dots turned into "_", and "", "." and ".."
// replaced by "_".
QString sanitizeAssetId(const QString& key);
// folder + "/" + the file-safe key, or an empty text when the result would
// not lie inside the folder.
QString assetPathInFolder(const QString& folder, const QString& key);

// Every catalogue brush: 0; 50-52; 1-8; pack brush textures; every stamp slot.
QList<int> allBrushIndices();
