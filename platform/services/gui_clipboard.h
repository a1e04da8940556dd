#pragma once

#include "platform/clipboard.h"

namespace wavelorn {

// QGuiApplication's clipboard (both the clipboard and, on X11, nothing else).
class GuiClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override;
};

} // namespace wavelorn
