#pragma once

#include "motion/MotionBinding.h"

#include <set>

class XmlReader;
class XmlWriter;

// "MotionBindings" with one "Binding" per bound figure, in figure order.
// A project passes its options; a library item passes none and names its
// figures in `onlyFigures`. Nothing is written when no binding is left.
void writeMotionBindingsXml(XmlWriter& writer, const MotionBindingMap& bindings,
                            const MotionOptions* options,
                            const std::set<int>* onlyFigures = nullptr);
// Replaces the bindings with those of the element the reader stands on; the
// options the element states replace those in `options`.
void readMotionBindingsXml(XmlReader& reader, MotionBindingMap& bindings, MotionOptions& options);
