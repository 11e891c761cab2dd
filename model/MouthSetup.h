#pragma once

#include <QString>

#include <map>
#include <vector>

// A value of a mouth's morph channel that shows one mouth shape.
struct MouthMorphStop {
    double pos = 0.0;
    QString key; // empty: the stop counts as absent

    friend bool operator==(const MouthMorphStop&, const MouthMorphStop&) = default;
};

// Which drawing of an image group or clip, or which value of a morph channel,
// shows which mouth shape. Only a present set-up is saved.
struct MouthSetup {
    enum Kind {
        RoleDrawings = 0,
        PhonemeDrawings = 1,
        MorphChannelStops = 2,
    };

    bool present = false;
    int kind = RoleDrawings;
    int shapeSet = 0;
    std::vector<int> roles;          // role code per drawing index
    std::map<QString, int> phonemes; // lower-case shape key to drawing index
    QString morphChannel;
    std::vector<MouthMorphStop> morphStops;

    friend bool operator==(const MouthSetup&, const MouthSetup&) = default;
};
