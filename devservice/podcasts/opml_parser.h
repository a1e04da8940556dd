#pragma once

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace wavelorn::devservice {

struct OpmlFeed
{
    std::string xmlUrl; // as written
    std::string title;
};

// The feeds of an OPML subscription list: every <outline> with an xmlUrl, folders flattened.
// Refused (nullopt with a reason) with a DTD, when not OPML, or with more than maxOutlines
// outlines in all.
std::optional<std::vector<OpmlFeed>> parseOpml(const QByteArray &xml, int maxOutlines, std::string &error);

} // namespace wavelorn::devservice
