#pragma once

#include "podcasts/demo_podcasts.h"

#include <QByteArray>

namespace wavelorn::devservice {

// A show's cover: a square PNG of radio rings and a waveform in colours of its own, drawn from its
// slug (no fonts or image libraries needed).
constexpr int kDemoArtworkSize = 512;
QByteArray demoArtworkPng(const DemoShow &show);

} // namespace wavelorn::devservice
