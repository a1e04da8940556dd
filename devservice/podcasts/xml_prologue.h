#pragma once

#include <QXmlStreamReader>

#include <string>

namespace wavelorn::devservice {

// Moves the reader to the document's root element. A DTD (and with it any entity declaration)
// is refused as soon as it is seen: feeds and OPML files have no use for one, and entity
// expansion is how a small document becomes a huge one. False with a reason otherwise.
bool enterRootElement(QXmlStreamReader &xml, std::string &error);

// The reader's error as a reason for the caller, with its line.
std::string xmlErrorText(const QXmlStreamReader &xml);

} // namespace wavelorn::devservice
