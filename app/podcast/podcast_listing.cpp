/*
 * Builds the flat row list of the podcasts screen from a snapshot of what has been loaded, once
 * for browsing and once for searching. The functions keep no state between calls, so a change in
 * any source means building the list again from a full input. Sections are appended in display
 * order, and shows already listed higher up are removed from the charts and discoveries first, so
 * that headings and empty texts are decided on what is left.
 */
#include "podcast/podcast_listing.h"

#include "podcast/podcast_rules.h"

#include <QCoreApplication>

namespace wavelorn {

namespace {

// Free functions have no tr() of their own, so the context is named here. A text without a
// translation under "PodcastsScreen" comes back unchanged.
QString podcastListingTr(const char *text)
{
    return QCoreApplication::translate("PodcastsScreen", text);
}

PodcastListRow podcastHeadingRow(const QString &key, const QString &text)
{
    return {PodcastListRow::Kind::Heading, QStringLiteral("heading:") + key, text, {}};
}

// The prefix names the section, so a show that is both subscribed and in the catalogue gets two
// different keys, "subscribed:" and "show:" before the same id.
PodcastListRow podcastShowRow(PodcastListRow::Kind kind, const QString &prefix, const QString &id, const Podcast &show)
{
    return {kind, prefix + id, {}, show};
}

} // namespace

QList<PodcastListRow> podcastsBrowseRows(const PodcastsBrowseInput &input)
{
    QList<PodcastListRow> rows;
    // When signed out this list is empty, which also keeps the charts below from being filtered by
    // leftover subscriptions.
    const QList<Podcast> subscribed = input.signedIn ? input.subscribed : QList<Podcast>();
    if (!subscribed.isEmpty()) {
        rows << podcastHeadingRow(QStringLiteral("subscribed"), podcastListingTr("Subscribed"));
        for (const Podcast &show : subscribed)
            rows << podcastShowRow(PodcastListRow::Kind::Show, QStringLiteral("subscribed:"), show.show_id, show);
    }

    const QList<Podcast> charts = podcastrules::withoutFeedsOf(input.charts, subscribed);
    // An empty chart is left out unless the listener narrowed it down to get there.
    if (!charts.isEmpty() || input.categoryChosen || input.chartsLoading) {
        rows << podcastHeadingRow(QStringLiteral("charts"), podcastListingTr("Top podcasts"));
        if (input.hasCategories)
            rows << PodcastListRow{PodcastListRow::Kind::Chips, QStringLiteral("chips"), {}, {}};
        // Loading wins over charts already present: with ten charts and chartsLoading set, the
        // section is heading, chips if there are categories, and progress.
        if (input.chartsLoading) {
            rows << PodcastListRow{PodcastListRow::Kind::Progress, QStringLiteral("charts:progress"), {}, {}};
        } else if (charts.isEmpty()) {
            // Reached only with a category chosen, since an empty chart that is not loading passes
            // the outer condition no other way.
            rows << PodcastListRow{PodcastListRow::Kind::Text, QStringLiteral("charts:empty"),
                                   podcastListingTr("Nothing charting here right now"), {}};
        } else {
            for (const Podcast &show : charts)
                rows << podcastShowRow(PodcastListRow::Kind::DiscoveredShow, QStringLiteral("chart:"), show.feed_url, show);
        }
    }

    // The heading separates the catalogue from sections above it; a catalogue standing alone gets
    // none.
    if (!rows.isEmpty())
        rows << podcastHeadingRow(QStringLiteral("browse"), podcastListingTr("Browse"));
    for (const Podcast &show : input.catalogue)
        rows << podcastShowRow(PodcastListRow::Kind::Show, QStringLiteral("show:"), show.show_id, show);
    return rows;
}

QList<PodcastListRow> podcastsSearchRows(const PodcastsSearchInput &input)
{
    QList<PodcastListRow> rows;
    if (!input.catalogue.isEmpty())
        rows << podcastHeadingRow(QStringLiteral("catalog"), podcastListingTr("In catalog"));
    for (const Podcast &show : input.catalogue)
        rows << podcastShowRow(PodcastListRow::Kind::Show, QStringLiteral("show:"), show.show_id, show);
    // Finds can only be checked against the pages loaded so far. Shown earlier, a find could turn
    // up again in a later catalogue page.
    if (!input.catalogueComplete)
        return rows;

    const QList<Podcast> found = podcastrules::withoutFeedsOf(input.discovered, input.catalogue);
    if (!found.isEmpty()) {
        rows << podcastHeadingRow(QStringLiteral("discover"), podcastListingTr("Discover"));
        for (const Podcast &show : found)
            rows << podcastShowRow(PodcastListRow::Kind::DiscoveredShow, QStringLiteral("found:"), show.feed_url, show);
    } else if (input.discoverLoading) {
        rows << PodcastListRow{PodcastListRow::Kind::Progress, QStringLiteral("discover:progress"), {}, {}};
    }
    return rows;
}

// Looks at results only, not at catalogueComplete or discoverLoading, so false can also mean that
// answers are still on their way.
bool podcastsSearchFoundAny(const PodcastsSearchInput &input)
{
    return !input.catalogue.isEmpty() || !podcastrules::withoutFeedsOf(input.discovered, input.catalogue).isEmpty();
}

} // namespace wavelorn
