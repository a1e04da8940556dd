#pragma once

#include <QString>

namespace wavelorn {

// The desktop's clipboard, for texts the listener asks to copy.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
};

} // namespace wavelorn
