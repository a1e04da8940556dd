/*
 * Puts text on the desktop clipboard, or does nothing when Qt offers none.
 */
#include "services/gui_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace wavelorn {

void GuiClipboard::setText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace wavelorn
