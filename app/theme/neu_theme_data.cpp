/*
 * Turns tokens and a brightness into the flat record of style values that controls draw with. The
 * tokens are first resolved to NeuColors, whose brightness-dependent colours (ink, paper, tab
 * strip) are then combined with the accents and sizes of its tokens. The accent variant runs the
 * same builder on derived colours and overwrites three fields afterwards, so a new field set in
 * the builder reaches both themes.
 */
#include "theme/neu_theme_data.h"

namespace wavelorn {
namespace {
// Replaces the alpha instead of scaling it, so a translucent token colour loses its own. There is
// no clamping: callers pass constants within 0-255.
QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

} // namespace

// Only resolves the colours; the other overload sets the fields, so both give the same result for
// equal colours.
NeuThemeData buildNeuTheme(const NeuTokens &tokens, NeuBrightness brightness)
{
    return buildNeuTheme(NeuColors::of(tokens, brightness));
}

NeuThemeData buildNeuTheme(const NeuColors &c)
{
    const NeuTokens &k = c.tokens;
    NeuThemeData t;
    t.dark = c.dark();

    t.schemePrimary = k.accent;
    t.schemeOnPrimary = k.onAccent;
    t.schemeError = k.error;
    t.pageBackground = c.paper;
    t.outlineWidth = k.borderWidth;
    t.shadowOffset = k.shadowOffset;
    t.radius = k.radius;
    t.radiusLarge = k.radiusLarge;

    t.appBarBackground = k.accent;
    t.appBarForeground = k.onAccent;
    t.appBarOutline = c.ink;
    t.appBarOutlineWidth = k.borderWidth;
    t.appBarTitleSize = 20;
    t.appBarTitleWeight = 800;

    t.buttonFill = k.accent;
    t.buttonText = k.onAccent;
    t.buttonOutline = c.ink;
    t.buttonOutlineWidth = k.borderWidth;
    t.buttonRadius = k.radius;
    t.buttonTextSize = 16;
    t.buttonTextWeight = 700;
    t.outlinedButtonFill = c.paper;
    t.outlinedButtonText = c.ink;
    t.outlinedButtonOutline = c.ink;
    t.outlinedButtonOutlineWidth = k.borderWidth;
    t.textButtonText = c.ink;
    t.textButtonWeight = 700;
    t.iconButtonColor = c.ink;

    t.inputText = c.ink;
    // 140 of 255 is about 55% opacity, which sets the hint apart from typed text in the full ink.
    t.inputHint = withAlpha(c.ink, 140);
    t.inputOutline = c.ink;
    t.inputOutlineWidth = k.borderWidth;
    // Half a pixel thicker than at rest: 2.5 becomes 3.0 with the built-in tokens.
    t.inputFocusedOutlineWidth = k.borderWidth + 0.5;
    t.inputErrorOutline = k.error;
    t.inputRadius = k.radius;
    t.inputCursor = c.ink;
    t.inputSelection = withAlpha(k.accent, 160);

    t.chipFill = k.accent3;
    t.chipOutline = c.ink;
    t.chipLabel = k.onAccent;
    t.chipRadius = k.radius;

    t.surfaceFill = c.paper;
    t.surfaceOutline = c.ink;
    t.surfaceOutlineWidth = k.borderWidth;
    t.surfaceRadius = k.radius;
    t.dialogTitleSize = 20;
    t.dialogTitleWeight = 800;
    t.dialogContentSize = 16;

    t.listText = c.ink;
    t.listIcon = c.ink;
    t.listTitleSize = 16;
    t.listTitleWeight = 600;
    t.dividerColor = c.ink;

    t.textColor = c.ink;
    t.displayWeight = 900;
    t.headlineWeight = 800;
    t.titleWeight = 700;
    t.bodyWeight = 500;
    t.labelLargeWeight = 700;
    t.labelWeight = 600;
    t.headlineSmallSize = 24;
    t.titleLargeSize = 22;
    t.bodyLargeSize = 16;
    t.bodyMediumSize = 14;
    t.labelMediumSize = 12;

    t.fabFill = k.accent;
    t.fabIcon = k.onAccent;
    t.fabOutline = c.ink;
    t.fabRadius = k.radiusLarge;

    t.switchThumb = c.paper;
    t.switchTrackOn = k.accent3;
    t.switchTrackOff = c.paper;
    t.switchTrackOutline = c.ink;
    t.switchTrackOutlineWidth = k.borderWidth;

    t.snackBarBackground = k.accent;
    t.snackBarText = k.onAccent;
    t.snackBarTextWeight = 600;
    t.snackBarRadius = k.radius;

    t.navIndicator = k.accent;
    // Slightly rounder than the controls: a radius of 6 gives 8 here.
    t.navIndicatorRadius = k.radius + 2;

    t.tabLabel = c.ink;
    t.tabLabelSize = 14;
    t.tabSelectedWeight = 800;
    t.tabWeight = 500;
    // Hovering takes about 15% ink in dark and 9% in light; pressing, below, takes about 20% in
    // both.
    t.tabHoverOverlay = withAlpha(c.ink, c.dark() ? 38 : 22);
    t.tabPressedOverlay = withAlpha(c.ink, 52);
    t.tabSelectedFill = c.paper;
    t.tabSelectedOutline = c.ink;
    t.tabSelectedRadius = k.radiusLarge;
    t.tabStrip = c.tabStrip;

    t.segmentSelectedFill = k.accent;
    t.segmentSelectedText = k.onAccent;
    t.segmentRadius = k.radius;

    t.sliderTrackHeight = 6;
    // Half the track height of 6, which makes the ends fully round; change the two together.
    t.sliderTrackRadius = 3;
    t.sliderActiveTrack = k.accent;
    t.sliderInactiveTrack = c.paper;
    t.sliderTrackOutline = c.ink;
    t.sliderThumbRadius = 9;
    t.sliderThumbSize = 20;
    t.sliderThumbFill = k.accent;
    t.sliderThumbOutline = c.ink;
    t.sliderThumbShadow = c.ink;
    t.sliderThumbShadowOffset = 2;
    t.sliderOverlay = withAlpha(k.accent, 40);

    t.panelShadow = c.ink;
    return t;
}

NeuThemeData buildOnAccentTheme(const NeuColors &colors)
{
    // Colours for content lying on the accent; the overrides below use their ink, not that of the
    // page.
    const NeuColors on = colors.on(colors.tokens.accent);
    NeuThemeData t = buildNeuTheme(on);
    t.inputHint = withAlpha(on.ink, 170);
    t.inputSelection = withAlpha(on.ink, 51);
    // Replaces the accent3 fill set by the builder, using the accent of the colours passed in.
    t.chipFill = colors.tokens.accent;
    return t;
}

} // namespace wavelorn
