/*
 * Defines the record of resolved style values and the functions that fill it. One macro declares
 * each field as both a C++ member and a QML property of the same name, so the two can't drift
 * apart. The buildNeuTheme overloads form a chain: tokens and a brightness are resolved to
 * NeuColors, and those are spread over the fields. buildOnAccentTheme feeds the same chain with
 * colours derived for the accent and then adjusts a few fields. The result is a plain value with
 * no link back to its tokens, so a token change takes effect only through a new build.
 */
#pragma once

#include "theme/neu_colors.h"

#include <QColor>
#include <QObject>

// A field QML reads by name, declared once: the member (zero until built) and its property.
#define WAVELORN_THEME_FIELD(type, name)                                                            \
    Q_PROPERTY(type name MEMBER name CONSTANT)                                                      \
public:                                                                                             \
    type name{};

namespace wavelorn {
// Every resolved colour, weight and size the controls and screens draw with, for one set of
// colours. Flat on purpose: QML reads it as one value, tests compare it field by field.
// Weights are CSS-like (700 bold, 800 extra bold) as Qt's Font.Weight; sizes in pixels.
struct NeuThemeData
{
    // Gives the struct a meta-object without making it a QObject, so it stays copyable and
    // comparable but can't emit signals. That is why the properties are CONSTANT: QML sees new
    // values when the property holding the whole record is replaced, not when a member is altered
    // in place. The macro leaves the access private, hence the public: inside each field
    // declaration. A new field needs a line here and an assignment in buildNeuTheme(const
    // NeuColors &); without the assignment it stays 0, false or, for a QColor, an invalid colour.
    Q_GADGET
    WAVELORN_THEME_FIELD(bool, dark)
    WAVELORN_THEME_FIELD(QColor, schemePrimary)
    WAVELORN_THEME_FIELD(QColor, schemeOnPrimary)
    WAVELORN_THEME_FIELD(QColor, schemeError)
    WAVELORN_THEME_FIELD(QColor, pageBackground)
    WAVELORN_THEME_FIELD(double, outlineWidth)
    WAVELORN_THEME_FIELD(double, shadowOffset)
    WAVELORN_THEME_FIELD(double, radius)
    WAVELORN_THEME_FIELD(double, radiusLarge)
    WAVELORN_THEME_FIELD(QColor, appBarBackground)
    WAVELORN_THEME_FIELD(QColor, appBarForeground)
    WAVELORN_THEME_FIELD(QColor, appBarOutline)
    WAVELORN_THEME_FIELD(double, appBarOutlineWidth)
    WAVELORN_THEME_FIELD(int, appBarTitleSize)
    WAVELORN_THEME_FIELD(int, appBarTitleWeight)
    WAVELORN_THEME_FIELD(QColor, buttonFill)
    WAVELORN_THEME_FIELD(QColor, buttonText)
    WAVELORN_THEME_FIELD(QColor, buttonOutline)
    WAVELORN_THEME_FIELD(double, buttonOutlineWidth)
    WAVELORN_THEME_FIELD(double, buttonRadius)
    WAVELORN_THEME_FIELD(int, buttonTextSize)
    WAVELORN_THEME_FIELD(int, buttonTextWeight)
    WAVELORN_THEME_FIELD(QColor, outlinedButtonFill)
    WAVELORN_THEME_FIELD(QColor, outlinedButtonText)
    WAVELORN_THEME_FIELD(QColor, outlinedButtonOutline)
    WAVELORN_THEME_FIELD(double, outlinedButtonOutlineWidth)
    WAVELORN_THEME_FIELD(QColor, textButtonText)
    WAVELORN_THEME_FIELD(int, textButtonWeight)
    WAVELORN_THEME_FIELD(QColor, iconButtonColor)
    WAVELORN_THEME_FIELD(QColor, inputText)
    WAVELORN_THEME_FIELD(QColor, inputHint)
    WAVELORN_THEME_FIELD(QColor, inputOutline)
    WAVELORN_THEME_FIELD(double, inputOutlineWidth)
    WAVELORN_THEME_FIELD(double, inputFocusedOutlineWidth)
    WAVELORN_THEME_FIELD(QColor, inputErrorOutline)
    WAVELORN_THEME_FIELD(double, inputRadius)
    WAVELORN_THEME_FIELD(QColor, inputCursor)
    WAVELORN_THEME_FIELD(QColor, inputSelection)
    WAVELORN_THEME_FIELD(QColor, chipFill)
    WAVELORN_THEME_FIELD(QColor, chipOutline)
    WAVELORN_THEME_FIELD(QColor, chipLabel)
    WAVELORN_THEME_FIELD(double, chipRadius)
    WAVELORN_THEME_FIELD(QColor, surfaceFill)
    WAVELORN_THEME_FIELD(QColor, surfaceOutline)
    WAVELORN_THEME_FIELD(double, surfaceOutlineWidth)
    WAVELORN_THEME_FIELD(double, surfaceRadius)
    WAVELORN_THEME_FIELD(int, dialogTitleSize)
    WAVELORN_THEME_FIELD(int, dialogTitleWeight)
    WAVELORN_THEME_FIELD(int, dialogContentSize)
    WAVELORN_THEME_FIELD(QColor, listText)
    WAVELORN_THEME_FIELD(QColor, listIcon)
    WAVELORN_THEME_FIELD(int, listTitleSize)
    WAVELORN_THEME_FIELD(int, listTitleWeight)
    WAVELORN_THEME_FIELD(QColor, dividerColor)
    WAVELORN_THEME_FIELD(QColor, textColor)
    WAVELORN_THEME_FIELD(int, displayWeight)
    WAVELORN_THEME_FIELD(int, headlineWeight)
    WAVELORN_THEME_FIELD(int, titleWeight)
    WAVELORN_THEME_FIELD(int, bodyWeight)
    WAVELORN_THEME_FIELD(int, labelLargeWeight)
    WAVELORN_THEME_FIELD(int, labelWeight)
    WAVELORN_THEME_FIELD(int, headlineSmallSize)
    WAVELORN_THEME_FIELD(int, titleLargeSize)
    WAVELORN_THEME_FIELD(int, bodyLargeSize)
    WAVELORN_THEME_FIELD(int, bodyMediumSize)
    WAVELORN_THEME_FIELD(int, labelMediumSize)
    WAVELORN_THEME_FIELD(QColor, fabFill)
    WAVELORN_THEME_FIELD(QColor, fabIcon)
    WAVELORN_THEME_FIELD(QColor, fabOutline)
    WAVELORN_THEME_FIELD(double, fabRadius)
    WAVELORN_THEME_FIELD(QColor, switchThumb)
    WAVELORN_THEME_FIELD(QColor, switchTrackOn)
    WAVELORN_THEME_FIELD(QColor, switchTrackOff)
    WAVELORN_THEME_FIELD(QColor, switchTrackOutline)
    WAVELORN_THEME_FIELD(double, switchTrackOutlineWidth)
    WAVELORN_THEME_FIELD(QColor, snackBarBackground)
    WAVELORN_THEME_FIELD(QColor, snackBarText)
    WAVELORN_THEME_FIELD(int, snackBarTextWeight)
    WAVELORN_THEME_FIELD(double, snackBarRadius)
    WAVELORN_THEME_FIELD(QColor, navIndicator)
    WAVELORN_THEME_FIELD(double, navIndicatorRadius)
    WAVELORN_THEME_FIELD(QColor, tabLabel)
    WAVELORN_THEME_FIELD(int, tabLabelSize)
    WAVELORN_THEME_FIELD(int, tabSelectedWeight)
    WAVELORN_THEME_FIELD(int, tabWeight)
    WAVELORN_THEME_FIELD(QColor, tabHoverOverlay)
    WAVELORN_THEME_FIELD(QColor, tabPressedOverlay)
    WAVELORN_THEME_FIELD(QColor, tabSelectedFill)
    WAVELORN_THEME_FIELD(QColor, tabSelectedOutline)
    WAVELORN_THEME_FIELD(double, tabSelectedRadius)
    WAVELORN_THEME_FIELD(QColor, tabStrip)
    WAVELORN_THEME_FIELD(QColor, segmentSelectedFill)
    WAVELORN_THEME_FIELD(QColor, segmentSelectedText)
    WAVELORN_THEME_FIELD(double, segmentRadius)
    WAVELORN_THEME_FIELD(double, sliderTrackHeight)
    WAVELORN_THEME_FIELD(double, sliderTrackRadius)
    WAVELORN_THEME_FIELD(QColor, sliderActiveTrack)
    WAVELORN_THEME_FIELD(QColor, sliderInactiveTrack)
    WAVELORN_THEME_FIELD(QColor, sliderTrackOutline)
    WAVELORN_THEME_FIELD(double, sliderThumbRadius)
    WAVELORN_THEME_FIELD(double, sliderThumbSize)
    WAVELORN_THEME_FIELD(QColor, sliderThumbFill)
    WAVELORN_THEME_FIELD(QColor, sliderThumbOutline)
    WAVELORN_THEME_FIELD(QColor, sliderThumbShadow)
    WAVELORN_THEME_FIELD(double, sliderThumbShadowOffset)
    WAVELORN_THEME_FIELD(QColor, sliderOverlay)
    WAVELORN_THEME_FIELD(QColor, panelShadow)

public:
    // Being defaulted, it compares the members in declaration order and covers a new field with no
    // change here. The comparison is exact: outline widths of 2.5 and 2.5001 make two themes
    // unequal, and so does a single step in one colour's alpha. QColor also compares the colour
    // model, so the same red stored once as RGB and once as HSV counts as different. The
    // in-between themes of a colour change therefore differ from both ends as soon as one field
    // has moved.
    friend bool operator==(const NeuThemeData &, const NeuThemeData &) = default;
};

// The theme of those tokens in that brightness.
NeuThemeData buildNeuTheme(const NeuTokens &tokens, NeuBrightness brightness);
// The theme of those colours (also the in-between colours of a theme change).
NeuThemeData buildNeuTheme(const NeuColors &colors);
// The theme for content on an accent surface: everything in onAccent on the accent.
NeuThemeData buildOnAccentTheme(const NeuColors &colors);

} // namespace wavelorn

// Lets the record travel inside a QVariant, as a value handed to QML does. It has to stand outside
// the namespace and spell out the qualified name, because the macro specialises a Qt template, and
// it must follow the full definition of the struct.
Q_DECLARE_METATYPE(wavelorn::NeuThemeData)
