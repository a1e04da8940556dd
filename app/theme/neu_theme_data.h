#pragma once

#include "theme/neu_colors.h"

#include <QColor>
#include <QObject>

namespace wavelorn {
// Every resolved colour, weight and size the controls and screens draw with, for one set of
// colours. Flat on purpose: QML reads it as one value, tests compare it field by field.
// Weights are CSS-like (700 bold, 800 extra bold) as Qt's Font.Weight; sizes in pixels.
struct NeuThemeData
{
    Q_GADGET
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor schemePrimary MEMBER schemePrimary CONSTANT)
    Q_PROPERTY(QColor schemeOnPrimary MEMBER schemeOnPrimary CONSTANT)
    Q_PROPERTY(QColor schemeError MEMBER schemeError CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(double outlineWidth MEMBER outlineWidth CONSTANT)
    Q_PROPERTY(double shadowOffset MEMBER shadowOffset CONSTANT)
    Q_PROPERTY(double radius MEMBER radius CONSTANT)
    Q_PROPERTY(double radiusLarge MEMBER radiusLarge CONSTANT)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground CONSTANT)
    Q_PROPERTY(QColor appBarForeground MEMBER appBarForeground CONSTANT)
    Q_PROPERTY(QColor appBarOutline MEMBER appBarOutline CONSTANT)
    Q_PROPERTY(double appBarOutlineWidth MEMBER appBarOutlineWidth CONSTANT)
    Q_PROPERTY(int appBarTitleSize MEMBER appBarTitleSize CONSTANT)
    Q_PROPERTY(int appBarTitleWeight MEMBER appBarTitleWeight CONSTANT)
    Q_PROPERTY(QColor buttonFill MEMBER buttonFill CONSTANT)
    Q_PROPERTY(QColor buttonText MEMBER buttonText CONSTANT)
    Q_PROPERTY(QColor buttonOutline MEMBER buttonOutline CONSTANT)
    Q_PROPERTY(double buttonOutlineWidth MEMBER buttonOutlineWidth CONSTANT)
    Q_PROPERTY(double buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int buttonTextSize MEMBER buttonTextSize CONSTANT)
    Q_PROPERTY(int buttonTextWeight MEMBER buttonTextWeight CONSTANT)
    Q_PROPERTY(QColor outlinedButtonFill MEMBER outlinedButtonFill CONSTANT)
    Q_PROPERTY(QColor outlinedButtonText MEMBER outlinedButtonText CONSTANT)
    Q_PROPERTY(QColor outlinedButtonOutline MEMBER outlinedButtonOutline CONSTANT)
    Q_PROPERTY(double outlinedButtonOutlineWidth MEMBER outlinedButtonOutlineWidth CONSTANT)
    Q_PROPERTY(QColor textButtonText MEMBER textButtonText CONSTANT)
    Q_PROPERTY(int textButtonWeight MEMBER textButtonWeight CONSTANT)
    Q_PROPERTY(QColor iconButtonColor MEMBER iconButtonColor CONSTANT)
    Q_PROPERTY(QColor inputText MEMBER inputText CONSTANT)
    Q_PROPERTY(QColor inputHint MEMBER inputHint CONSTANT)
    Q_PROPERTY(QColor inputOutline MEMBER inputOutline CONSTANT)
    Q_PROPERTY(double inputOutlineWidth MEMBER inputOutlineWidth CONSTANT)
    Q_PROPERTY(double inputFocusedOutlineWidth MEMBER inputFocusedOutlineWidth CONSTANT)
    Q_PROPERTY(QColor inputErrorOutline MEMBER inputErrorOutline CONSTANT)
    Q_PROPERTY(double inputRadius MEMBER inputRadius CONSTANT)
    Q_PROPERTY(QColor inputCursor MEMBER inputCursor CONSTANT)
    Q_PROPERTY(QColor inputSelection MEMBER inputSelection CONSTANT)
    Q_PROPERTY(QColor chipFill MEMBER chipFill CONSTANT)
    Q_PROPERTY(QColor chipOutline MEMBER chipOutline CONSTANT)
    Q_PROPERTY(QColor chipLabel MEMBER chipLabel CONSTANT)
    Q_PROPERTY(double chipRadius MEMBER chipRadius CONSTANT)
    Q_PROPERTY(QColor surfaceFill MEMBER surfaceFill CONSTANT)
    Q_PROPERTY(QColor surfaceOutline MEMBER surfaceOutline CONSTANT)
    Q_PROPERTY(double surfaceOutlineWidth MEMBER surfaceOutlineWidth CONSTANT)
    Q_PROPERTY(double surfaceRadius MEMBER surfaceRadius CONSTANT)
    Q_PROPERTY(int dialogTitleSize MEMBER dialogTitleSize CONSTANT)
    Q_PROPERTY(int dialogTitleWeight MEMBER dialogTitleWeight CONSTANT)
    Q_PROPERTY(int dialogContentSize MEMBER dialogContentSize CONSTANT)
    Q_PROPERTY(QColor listText MEMBER listText CONSTANT)
    Q_PROPERTY(QColor listIcon MEMBER listIcon CONSTANT)
    Q_PROPERTY(int listTitleSize MEMBER listTitleSize CONSTANT)
    Q_PROPERTY(int listTitleWeight MEMBER listTitleWeight CONSTANT)
    Q_PROPERTY(QColor dividerColor MEMBER dividerColor CONSTANT)
    Q_PROPERTY(QColor textColor MEMBER textColor CONSTANT)
    Q_PROPERTY(int displayWeight MEMBER displayWeight CONSTANT)
    Q_PROPERTY(int headlineWeight MEMBER headlineWeight CONSTANT)
    Q_PROPERTY(int titleWeight MEMBER titleWeight CONSTANT)
    Q_PROPERTY(int bodyWeight MEMBER bodyWeight CONSTANT)
    Q_PROPERTY(int labelLargeWeight MEMBER labelLargeWeight CONSTANT)
    Q_PROPERTY(int labelWeight MEMBER labelWeight CONSTANT)
    Q_PROPERTY(int headlineSmallSize MEMBER headlineSmallSize CONSTANT)
    Q_PROPERTY(int titleLargeSize MEMBER titleLargeSize CONSTANT)
    Q_PROPERTY(int bodyLargeSize MEMBER bodyLargeSize CONSTANT)
    Q_PROPERTY(int bodyMediumSize MEMBER bodyMediumSize CONSTANT)
    Q_PROPERTY(int labelMediumSize MEMBER labelMediumSize CONSTANT)
    Q_PROPERTY(QColor fabFill MEMBER fabFill CONSTANT)
    Q_PROPERTY(QColor fabIcon MEMBER fabIcon CONSTANT)
    Q_PROPERTY(QColor fabOutline MEMBER fabOutline CONSTANT)
    Q_PROPERTY(double fabRadius MEMBER fabRadius CONSTANT)
    Q_PROPERTY(QColor switchThumb MEMBER switchThumb CONSTANT)
    Q_PROPERTY(QColor switchTrackOn MEMBER switchTrackOn CONSTANT)
    Q_PROPERTY(QColor switchTrackOff MEMBER switchTrackOff CONSTANT)
    Q_PROPERTY(QColor switchTrackOutline MEMBER switchTrackOutline CONSTANT)
    Q_PROPERTY(double switchTrackOutlineWidth MEMBER switchTrackOutlineWidth CONSTANT)
    Q_PROPERTY(QColor snackBarBackground MEMBER snackBarBackground CONSTANT)
    Q_PROPERTY(QColor snackBarText MEMBER snackBarText CONSTANT)
    Q_PROPERTY(int snackBarTextWeight MEMBER snackBarTextWeight CONSTANT)
    Q_PROPERTY(double snackBarRadius MEMBER snackBarRadius CONSTANT)
    Q_PROPERTY(QColor navIndicator MEMBER navIndicator CONSTANT)
    Q_PROPERTY(double navIndicatorRadius MEMBER navIndicatorRadius CONSTANT)
    Q_PROPERTY(QColor tabLabel MEMBER tabLabel CONSTANT)
    Q_PROPERTY(int tabLabelSize MEMBER tabLabelSize CONSTANT)
    Q_PROPERTY(int tabSelectedWeight MEMBER tabSelectedWeight CONSTANT)
    Q_PROPERTY(int tabWeight MEMBER tabWeight CONSTANT)
    Q_PROPERTY(QColor tabHoverOverlay MEMBER tabHoverOverlay CONSTANT)
    Q_PROPERTY(QColor tabPressedOverlay MEMBER tabPressedOverlay CONSTANT)
    Q_PROPERTY(QColor tabSelectedFill MEMBER tabSelectedFill CONSTANT)
    Q_PROPERTY(QColor tabSelectedOutline MEMBER tabSelectedOutline CONSTANT)
    Q_PROPERTY(double tabSelectedRadius MEMBER tabSelectedRadius CONSTANT)
    Q_PROPERTY(QColor tabStrip MEMBER tabStrip CONSTANT)
    Q_PROPERTY(QColor segmentSelectedFill MEMBER segmentSelectedFill CONSTANT)
    Q_PROPERTY(QColor segmentSelectedText MEMBER segmentSelectedText CONSTANT)
    Q_PROPERTY(double segmentRadius MEMBER segmentRadius CONSTANT)
    Q_PROPERTY(double sliderTrackHeight MEMBER sliderTrackHeight CONSTANT)
    Q_PROPERTY(double sliderTrackRadius MEMBER sliderTrackRadius CONSTANT)
    Q_PROPERTY(QColor sliderActiveTrack MEMBER sliderActiveTrack CONSTANT)
    Q_PROPERTY(QColor sliderInactiveTrack MEMBER sliderInactiveTrack CONSTANT)
    Q_PROPERTY(QColor sliderTrackOutline MEMBER sliderTrackOutline CONSTANT)
    Q_PROPERTY(double sliderThumbRadius MEMBER sliderThumbRadius CONSTANT)
    Q_PROPERTY(double sliderThumbSize MEMBER sliderThumbSize CONSTANT)
    Q_PROPERTY(QColor sliderThumbFill MEMBER sliderThumbFill CONSTANT)
    Q_PROPERTY(QColor sliderThumbOutline MEMBER sliderThumbOutline CONSTANT)
    Q_PROPERTY(QColor sliderThumbShadow MEMBER sliderThumbShadow CONSTANT)
    Q_PROPERTY(double sliderThumbShadowOffset MEMBER sliderThumbShadowOffset CONSTANT)
    Q_PROPERTY(QColor sliderOverlay MEMBER sliderOverlay CONSTANT)
    Q_PROPERTY(QColor panelShadow MEMBER panelShadow CONSTANT)

public:
    bool dark = false;
    QColor schemePrimary;
    QColor schemeOnPrimary;
    QColor schemeError;
    QColor pageBackground;
    double outlineWidth = 0;
    double shadowOffset = 0;
    double radius = 0;
    double radiusLarge = 0;
    QColor appBarBackground;
    QColor appBarForeground;
    QColor appBarOutline;
    double appBarOutlineWidth = 0;
    int appBarTitleSize = 0;
    int appBarTitleWeight = 0;
    QColor buttonFill;
    QColor buttonText;
    QColor buttonOutline;
    double buttonOutlineWidth = 0;
    double buttonRadius = 0;
    int buttonTextSize = 0;
    int buttonTextWeight = 0;
    QColor outlinedButtonFill;
    QColor outlinedButtonText;
    QColor outlinedButtonOutline;
    double outlinedButtonOutlineWidth = 0;
    QColor textButtonText;
    int textButtonWeight = 0;
    QColor iconButtonColor;
    QColor inputText;
    QColor inputHint;
    QColor inputOutline;
    double inputOutlineWidth = 0;
    double inputFocusedOutlineWidth = 0;
    QColor inputErrorOutline;
    double inputRadius = 0;
    QColor inputCursor;
    QColor inputSelection;
    QColor chipFill;
    QColor chipOutline;
    QColor chipLabel;
    double chipRadius = 0;
    QColor surfaceFill;
    QColor surfaceOutline;
    double surfaceOutlineWidth = 0;
    double surfaceRadius = 0;
    int dialogTitleSize = 0;
    int dialogTitleWeight = 0;
    int dialogContentSize = 0;
    QColor listText;
    QColor listIcon;
    int listTitleSize = 0;
    int listTitleWeight = 0;
    QColor dividerColor;
    QColor textColor;
    int displayWeight = 0;
    int headlineWeight = 0;
    int titleWeight = 0;
    int bodyWeight = 0;
    int labelLargeWeight = 0;
    int labelWeight = 0;
    int headlineSmallSize = 0;
    int titleLargeSize = 0;
    int bodyLargeSize = 0;
    int bodyMediumSize = 0;
    int labelMediumSize = 0;
    QColor fabFill;
    QColor fabIcon;
    QColor fabOutline;
    double fabRadius = 0;
    QColor switchThumb;
    QColor switchTrackOn;
    QColor switchTrackOff;
    QColor switchTrackOutline;
    double switchTrackOutlineWidth = 0;
    QColor snackBarBackground;
    QColor snackBarText;
    int snackBarTextWeight = 0;
    double snackBarRadius = 0;
    QColor navIndicator;
    double navIndicatorRadius = 0;
    QColor tabLabel;
    int tabLabelSize = 0;
    int tabSelectedWeight = 0;
    int tabWeight = 0;
    QColor tabHoverOverlay;
    QColor tabPressedOverlay;
    QColor tabSelectedFill;
    QColor tabSelectedOutline;
    double tabSelectedRadius = 0;
    QColor tabStrip;
    QColor segmentSelectedFill;
    QColor segmentSelectedText;
    double segmentRadius = 0;
    double sliderTrackHeight = 0;
    double sliderTrackRadius = 0;
    QColor sliderActiveTrack;
    QColor sliderInactiveTrack;
    QColor sliderTrackOutline;
    double sliderThumbRadius = 0;
    double sliderThumbSize = 0;
    QColor sliderThumbFill;
    QColor sliderThumbOutline;
    QColor sliderThumbShadow;
    double sliderThumbShadowOffset = 0;
    QColor sliderOverlay;
    QColor panelShadow;

    friend bool operator==(const NeuThemeData &, const NeuThemeData &) = default;
};

// The theme of those tokens in that brightness.
NeuThemeData buildNeuTheme(const NeuTokens &tokens, NeuBrightness brightness);
// The theme of those colours (also the in-between colours of a theme change).
NeuThemeData buildNeuTheme(const NeuColors &colors);
// The theme for content on an accent surface: everything in onAccent on the accent.
NeuThemeData buildOnAccentTheme(const NeuColors &colors);

} // namespace wavelorn

Q_DECLARE_METATYPE(wavelorn::NeuThemeData)
