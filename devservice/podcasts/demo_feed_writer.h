#pragma once

#include "podcasts/demo_podcasts.h"

#include <QByteArray>

#include <string>

namespace wavelorn::devservice {

std::string demoShowPath(const std::string &slug); // "/demo/podcasts/{slug}/"
std::string demoFeedPath(const std::string &slug);

// A demo show's RSS 2.0 feed with the iTunes and Podcasting 2.0 tags, its addresses under the
// given origin; the newest episode first.
QByteArray demoFeedXml(const DemoShow &show, const std::string &origin);

// An OPML list of every demo feed, catalogue and directory alike: something to import.
QByteArray demoFeedsOpml(const DemoPodcasts &demo, const std::string &origin);

} // namespace wavelorn::devservice
