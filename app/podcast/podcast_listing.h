#pragma once

#include "podcast/podcast.h"

#include <QList>
#include <QString>

namespace wavelorn {

// One row of the podcasts screen's list besides the paged catalogue itself.
struct PodcastListRow
{
    enum class Kind { Heading, Show, DiscoveredShow, Chips, Progress, Text };

    Kind kind = Kind::Show;
    QString key;  // stays the same for the same row across updates
    QString text; // heading and text rows
    Podcast show; // show rows

    friend bool operator==(const PodcastListRow &, const PodcastListRow &) = default;
};

// What the podcasts screen shows without a search.
struct PodcastsBrowseInput
{
    bool signedIn = false;
    QList<Podcast> subscribed;
    QList<Podcast> charts; // as the service ranks them, subscribed shows included
    bool chartsLoading = false;
    bool hasCategories = false;
    bool categoryChosen = false;
    QList<Podcast> catalogue; // the pages loaded so far
};

// What the podcasts screen shows while searching.
struct PodcastsSearchInput
{
    QList<Podcast> catalogue;
    bool catalogueComplete = false;
    QList<Podcast> discovered;
    bool discoverLoading = false;
};

// Subscribed shows, the charts with their category chips, then the catalogue under "Browse".
QList<PodcastListRow> podcastsBrowseRows(const PodcastsBrowseInput &input);
// The catalogue's matches under "In catalog", then, once the catalogue is complete, the index's
// finds that the catalogue did not list.
QList<PodcastListRow> podcastsSearchRows(const PodcastsSearchInput &input);
// Whether the search found anything to show at all, in the catalogue or the index.
bool podcastsSearchFoundAny(const PodcastsSearchInput &input);

} // namespace wavelorn
