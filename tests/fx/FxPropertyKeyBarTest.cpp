/*
 * Checks the small bar of buttons that shows and edits the keys of one property. State goes in
 * through `setFromProperty`, which works it out from a track and a frame, or through `setState`,
 * which takes the four flags directly; clicks come out through callbacks the owner may set. The
 * two directions must stay apart: refreshing the bar may never look like a click, or showing a
 * track would edit it.
 */
#include "fx/FxPropertyKeyBar.h"
#include "model/FxClip.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Sets `animated` by hand, so an empty list gives a track that is animated but has no keys, a case
// the bar must also show.
FxProperty keyedAt(std::initializer_list<int> frames) {
    FxProperty prop;
    prop.id = "glowStrength";
    prop.animated = true;
    for (const int frame : frames)
        prop.setKey(frame, FxPropertyValue(), 1);
    return prop;
}

struct Shown {
    bool checked;
    QString key;
    bool keyEnabled;
    bool previous;
    bool next;

    // Comparing whole states lets one expectation cover all five values, and the stream operator
    // makes a failure print them instead of raw bytes.
    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
        return out << s.checked << ' ' << s.key.toStdString() << ' ' << s.keyEnabled << ' '
                   << s.previous << ' ' << s.next;
    }
};

Shown shown(const FxPropertyKeyBar& bar) {
    return {bar.animateButton->isChecked(), bar.keyButton->text(), bar.keyButton->isEnabled(),
            bar.previousKeyButton->isEnabled(), bar.nextKeyButton->isEnabled()};
}

// A hollow diamond means no key at the frame, a filled one means a key sits exactly there.
const QString emptyKey = QStringLiteral("\u25C7");
const QString fullKey = QStringLiteral("\u25C6");

} // namespace

TEST(FxPropertyKeyBarTest, ShowsTheTrackAtTheFrame) {
    const FxProperty keyed = keyedAt({10, 20});
    // Still holds the keys at 10 and 20. With `animated` off the bar must ignore them and look as
    // if there were no track.
    FxProperty still = keyed;
    still.animated = false;
    const FxProperty noKeys = keyedAt({});
    struct Case {
        const char* name;
        const FxProperty* track;
        int frame;
        Shown expected;
    };
    // Previous and next look strictly before and after the frame. On key 10 only next is enabled,
    // at 15 both are, and at 25 only previous. The key button depends on the animation alone, so
    // it stays enabled without any keys.
    const Case cases[] = {
        {"no track", nullptr, 10, {false, emptyKey, false, false, false}},
        {"static", &still, 10, {false, emptyKey, false, false, false}},
        {"on the first key", &keyed, 10, {true, fullKey, true, false, true}},
        {"between keys", &keyed, 15, {true, emptyKey, true, true, true}},
        {"after the last", &keyed, 25, {true, emptyKey, true, true, false}},
        {"animated without keys", &noKeys, 5, {true, emptyKey, true, false, false}},
    };
    FxPropertyKeyBar bar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar.setFromProperty(c.track, c.frame);
        EXPECT_EQ(shown(bar), c.expected);
    }
}

TEST(FxPropertyKeyBarTest, TooltipsAndIconFollowTheAnimation) {
    FxPropertyKeyBar bar;
    // Read before any state is set, so this pins what a newly built bar shows.
    EXPECT_EQ(bar.animateButton->toolTip(), "Animate this property");
    const QImage grey = bar.animateButton->icon().pixmap(14, 14).toImage();
    bar.setState(true, false, false, false);
    EXPECT_EQ(bar.animateButton->toolTip(), "Stop animating this property");
    const QImage blue = bar.animateButton->icon().pixmap(14, 14).toImage();
    EXPECT_NE(grey, blue);
    // The top of the clock face.
    EXPECT_EQ(blue.pixelColor(7, 1).rgb() & 0xffffff, QColor(80, 180, 255).rgb() & 0xffffff);
    // The mask drops the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(grey.pixelColor(7, 1).rgb() & 0xffffff, QColor(220, 220, 220).rgb() & 0xffffff);
    EXPECT_EQ(bar.previousKeyButton->toolTip(), "Previous key");
    EXPECT_EQ(bar.keyButton->toolTip(), "Add or remove a key at this frame");
    EXPECT_EQ(bar.nextKeyButton->toolTip(), "Next key");
    EXPECT_EQ(bar.previousKeyButton->text(), QStringLiteral("\u25C0"));
    EXPECT_EQ(bar.nextKeyButton->text(), QStringLiteral("\u25B6"));
}

TEST(FxPropertyKeyBarTest, ClicksRunTheirCallbacksAndRefreshesRunNone) {
    FxPropertyKeyBar bar;
    QStringList calls;
    bar.onToggleAnimated = [&] { calls << "animate"; };
    bar.onToggleKey = [&] { calls << "key"; };
    bar.onNextKey = [&] { calls << "next"; };
    // `click()` does nothing on a disabled button, so all of them are enabled first. Otherwise the
    // missing callback for the previous key would not be put to the test.
    bar.setState(true, true, true, true);
    bar.animateButton->click();
    bar.keyButton->click();
    bar.previousKeyButton->click(); // no callback: nothing
    bar.nextKeyButton->click();
    bar.setState(false, false, false, false);
    // The call before left the animate button unchecked, so this one really flips it. A callback
    // tied to the change of state instead of the click would add another "animate".
    bar.setState(true, false, false, false);
    EXPECT_EQ(calls, QStringList({"animate", "key", "next"}));
}
