#include "XmlTestSupport.h"

#include "core/DefaultMouthLook.h"
#include "core/motion/MotionBindingXml.h"

#include <gtest/gtest.h>

namespace {

MotionBindings readBindings(const QString& xml) {
    MotionBindings bindings;
    XmlAt at(xml);
    readMotionBindingsXml(at.reader, bindings);
    return bindings;
}

QString written(const MotionBindings& bindings) {
    return writtenXml([&](XmlWriter& w) { writeMotionBindingsXml(w, bindings); });
}

// Two figures: one with mapped parts, a pad and three mouth looks of its
// own (colours, shape, brush and a brush override), one left at the presets.
MotionBindings fullSet() {
    MotionBinding posed;
    posed.figureId = 4;
    posed.partSegment[0] = 7;
    posed.partOffset[0] = 12.5;
    posed.partSegment[4] = 9;
    posed.partOffset[4] = -0.333333;
    posed.partPad[4] = 2;
    MouthLook& wide = posed.mouthLooks[0];
    wide.thickness = 2.75;
    wide.lineColor = QColor(10, 20, 30, 200);
    wide.shapeFactors = {1.5, 0.25, 2.0};
    MouthLook& brushed = posed.mouthLooks[3];
    brushed.fillColor = QColor(Qt::green);
    brushed.brush = StrokeBrushSettings(2);
    brushed.brush.setOverride(BrushSetting::Spacing, 0.9); // not the brush's own spacing
    posed.mouthLooks[10].tongueColor = QColor(1, 2, 3);
    MotionBinding plain;
    plain.figureId = 8;
    plain.partSegment[14] = 1;
    return {{4, posed}, {8, plain}};
}

// What is written is read back whole: a write, read and write again gives
// the same bytes, and the looks come back as they were.
TEST(MotionBindingXml, AFullSetRoundTripsByteForByte) {
    const MotionBindings original = fullSet();
    const QString first = written(original);
    EXPECT_EQ(first.count(QStringLiteral("<MouthLook")), 3) << "only the looks that differ";
    const MotionBindings read = readBindings(first);
    ASSERT_EQ(read.size(), 2u);
    for (const auto& [id, binding] : original) {
        SCOPED_TRACE(id);
        const MotionBinding& back = read.at(id);
        EXPECT_EQ(back.partSegment, binding.partSegment);
        EXPECT_EQ(back.partPad, binding.partPad);
        for (std::size_t style = 0; style < binding.mouthLooks.size(); ++style)
            EXPECT_EQ(back.mouthLooks[style], binding.mouthLooks[style]) << style;
    }
    EXPECT_EQ(written(read), first);
}

// A look element names its style; one outside the styles, or with values
// that are no numbers, leaves the presets in place.
TEST(MotionBindingXml, HostileLooksKeepThePresets) {
    const MotionBindings read = readBindings(
        QStringLiteral("<MotionBindings><Binding figureId=\"3\">"
                       "<MouthLook style=\"11\" thickness=\"9\"/>"
                       "<MouthLook style=\"-1\" thickness=\"9\"><Spacing>0.5</Spacing></MouthLook>"
                       "<MouthLook style=\"2\" thickness=\"nan\" exaggerate=\"inf\"/>"
                       "</Binding></MotionBindings>"));
    ASSERT_EQ(read.size(), 1u);
    const MotionBinding& binding = read.at(3);
    for (std::size_t style = 0; style < binding.mouthLooks.size(); ++style)
        EXPECT_EQ(binding.mouthLooks[style], defaultMouthLook(int(style))) << style;
}

} // namespace
