#pragma once

#include <typeinfo>

// The parts of a project file that belong to the services, each known by
// its own type, so that a service takes its part of an opened file, or gives
// it to a save, without the hub or core/ knowing the file's layout. A part
// the file does not carry is null.
class ProjectSections {
public:
    template <typename Section> Section* find() const {
        return static_cast<Section*>(sectionOf(typeid(Section)));
    }
    // The file is a library item: what it binds is the item's own.
    virtual bool libraryItem() const = 0;

protected:
    ~ProjectSections() = default;

private:
    virtual void* sectionOf(const std::type_info& type) const = 0;
};
