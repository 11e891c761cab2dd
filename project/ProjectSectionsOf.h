#pragma once

#include "core/ProjectSections.h"
#include "model/ColorPalette.h"
#include "model/Image.h"
#include "motion/MotionBindingXml.h"
#include "physics/PhysicsSceneSettings.h"
#include "stopmotion/StopMotionSections.h"

// The services' parts of a file being read or saved (a load state or a save
// snapshot): the same members in both.
template <typename File> class ProjectSectionsOf final : public ProjectSections {
public:
    ProjectSectionsOf(File& file, bool libraryItem, bool hasPalette)
        : m_file(file)
        , m_libraryItem(libraryItem)
        , m_hasPalette(hasPalette) {}
    bool libraryItem() const override { return m_libraryItem; }

private:
    void* sectionOf(const std::type_info& type) const override {
        if (type == typeid(ColorPalette))
            return m_hasPalette ? &m_file.palette : nullptr;
        // The pictures the file holds, captures among them.
        if (type == typeid(std::vector<Image>))
            return &m_file.images;
        if (type == typeid(StopMotionSections))
            return &m_file.stopMotion;
        if (type == typeid(MotionBindingMap))
            return &m_file.motionBindings;
        if (type == typeid(MotionOptions))
            return &m_file.motionOptions;
        if (type == typeid(PhysicsSceneSettings))
            return static_cast<PhysicsSceneSettings*>(&m_file.scene);
        return nullptr;
    }

    File& m_file;
    bool m_libraryItem;
    bool m_hasPalette;
};
