#pragma once

#include "core/motion/MotionBinding.h"

#include <map>
#include <set>

class XmlReader;
class XmlWriter;

using MotionBindings = std::map<int, MotionBinding>;

// "MotionBindings" with one "Binding" per bound figure; with `onlyFigures`,
// only the bindings of those figures. Nothing when none is left.
void writeMotionBindingsXml(XmlWriter& writer, const MotionBindings& bindings,
                            const std::set<int>* onlyFigures = nullptr);
// Replaces the bindings with those of the element the reader stands on.
void readMotionBindingsXml(XmlReader& reader, MotionBindings& bindings);
