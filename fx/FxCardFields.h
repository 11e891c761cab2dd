/*
 * Builds the controls of an effect card and links each one to a member of the effect value in both
 * directions. The builders slider(), check(), combo() and angle() create a control on the card,
 * forward its change signal to changed(), register a load and a write closure with bind(), and
 * place the control with row(). load() and write() run these closures in the order the controls
 * were added. The closures hold raw control pointers, so they must not run once the controls are
 * deleted.
 */
#pragma once

#include "fx/FxCard.h"
#include "fx/FxFieldRow.h"
#include "fx/FxPropertyKeyBar.h"
#include "widgets/AngleWheelWidget.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

// The range of a card's slider; integer sliders show no decimals.
struct FxSliderRange {
    double minimum = 0.0;
    double maximum = 1.0;
    // For sliders that aren't integer, the step also decides how many decimals are shown.
    double step = 1.0;
    // Serves both as the starting value and as the default the slider is given.
    double initial = 0.0;
    bool integer = false;
};

// Builds the field rows of a card and ties each control to a field of the
// effect value `Fx`: load() sets the controls (the caller blocks signals),
// write() reads them back. Every user edit of a control emits changed().
template <typename Fx> class FxCardFields {
public:
    using KeyBarMaker = std::function<FxPropertyKeyBar*(const QString& propertyId)>;

    // The card is referenced, not owned. The maker is stored and called later by row(), so
    // whatever it captures must live for as long as rows are added.
    FxCardFields(FxCard* card, KeyBarMaker makeKeyBar)
        : m_card(card)
        , m_makeKeyBar(std::move(makeKeyBar)) {}

    void load(const Fx& fx) const {
        for (const auto& loader : m_loaders)
            loader(fx);
    }
    // Only members with a bound control are overwritten. Passing in the current effect therefore
    // keeps the settings that have no control on the card.
    void write(Fx& fx) const {
        for (const auto& writer : m_writers)
            writer(fx);
    }
    // A control the card manages itself.
    void bind(std::function<void(const Fx&)> load, std::function<void(Fx&)> write) {
        // The closures are a pair: one shows the value and the other saves it. Neither may be
        // empty, because calling an empty std::function throws.
        m_loaders.push_back(std::move(load));
        m_writers.push_back(std::move(write));
    }

    // A null or empty property id gives a row without a key bar, and the maker isn't called for
    // it.
    QWidget* row(int row, const QString& label, QWidget* control, const char* propertyId) {
        FxPropertyKeyBar* bar =
            propertyId && *propertyId ? m_makeKeyBar(QString::fromLatin1(propertyId)) : nullptr;
        return addFxFieldRow(m_card->grid(), row, label, control, bar);
    }

    template <typename M>
    SliderEdit* slider(int at, const QString& label, const FxSliderRange& range, M Fx::*field,
                       const char* propertyId, const QString& tip = QString()) {
        SliderEdit* edit = makeSlider(range, tip);
        bind([edit, field](const Fx& fx) { edit->setValue(double(fx.*field)); },
             [edit, field](Fx& fx) {
                 // Integral members are rounded, because a plain cast would cut towards zero: an
                 // edit value of 2.9999 is stored as 3, not 2.
                 if constexpr (std::is_integral_v<M>)
                     fx.*field = M(std::lround(edit->editValue()));
                 else
                     fx.*field = M(edit->editValue());
             });
        // Replaced by the next control added, so a card that needs this row has to take it
        // straight away.
        lastRow = row(at, label, edit, propertyId);
        return edit;
    }

    // Makes a slider without a field or a row, for cards that pass it to bind() and row()
    // themselves. Its edits still emit changed().
    SliderEdit* makeSlider(const FxSliderRange& range, const QString& tip = QString()) {
        auto* edit = new SliderEdit(m_card);
        if (range.integer) {
            edit->useIntegerInput();
        } else {
            edit->useDecimalInput();
            edit->setDecimals(decimalsForStep(range.step));
        }
        edit->setRange(range.minimum, range.maximum);
        edit->setStep(range.step);
        edit->setDefaultValue(range.initial);
        edit->setValue(range.initial);
        edit->setToolTip(tip);
        // Connected after the setup calls, so that setting the initial value doesn't emit
        // changed().
        QObject::connect(edit, &SliderEdit::valueChanged, m_card, &FxCard::changed);
        return edit;
    }

    QCheckBox* check(int at, const QString& text, bool Fx::*field, const char* propertyId,
                     bool initial, const QString& tip = QString()) {
        auto* box = new QCheckBox(text, m_card);
        box->setChecked(initial);
        box->setToolTip(tip);
        QObject::connect(box, &QCheckBox::toggled, m_card, &FxCard::changed);
        bind([box, field](const Fx& fx) { box->setChecked(fx.*field); },
             [box, field](Fx& fx) { fx.*field = box->isChecked(); });
        // The check box shows its own text, so the label of the row stays empty.
        lastRow = row(at, QString(), box, propertyId);
        return box;
    }

    // Items carry their value as data; a stored value no item has selects the first.
    template <typename M>
    QComboBox* combo(int at, const QString& label,
                     const std::vector<std::pair<QString, int>>& items, M Fx::*field,
                     const char* propertyId = nullptr) {
        auto* box = new QComboBox(m_card);
        for (const auto& [text, data] : items)
            box->addItem(text, data);
        // Connected after filling the box, because the first item added to an empty combo box
        // moves the current index from -1 to 0 and would count as an edit.
        QObject::connect(box, &QComboBox::currentIndexChanged, m_card, &FxCard::changed);
        bind(
            [box, field](const Fx& fx) {
                // findData() gives -1 for an unknown value, which is raised to 0. With items 10
                // and 20, a stored 30 shows the first item, and the next write() stores 10.
                box->setCurrentIndex(std::max(0, box->findData(int(fx.*field))));
            },
            [box, field](Fx& fx) { fx.*field = M(box->currentData().toInt()); });
        lastRow = row(at, label, box, propertyId);
        return box;
    }

    AngleWheelWidget* angle(int at, const QString& label, double initial, double Fx::*field,
                            const char* propertyId, const QString& tip = QString()) {
        auto* wheel = new AngleWheelWidget(m_card);
        wheel->setDefaultAngle(initial);
        wheel->setAngle(initial);
        wheel->setToolTip(tip);
        QObject::connect(wheel, &AngleWheelWidget::angleChanged, m_card, &FxCard::changed);
        bind([wheel, field](const Fx& fx) { wheel->setAngle(fx.*field); },
             [wheel, field](Fx& fx) { fx.*field = wheel->angle(); });
        lastRow = row(at, label, wheel, propertyId);
        return wheel;
    }

    // The row widget of the last control added.
    QWidget* lastRow = nullptr;

private:
    FxCard* m_card;
    KeyBarMaker m_makeKeyBar;
    std::vector<std::function<void(const Fx&)>> m_loaders;
    std::vector<std::function<void(Fx&)>> m_writers;
};
