/*
 * A proxy style that answers yes to the menu-bar separator hint and leaves every other hint to the
 * base style.
 */
#include "app/rightalignedmenusstyle.h"

int RightAlignedMenusStyle::styleHint(StyleHint hint, const QStyleOption *option,
                                      const QWidget *widget, QStyleHintReturn *returnData) const
{
    if (hint == SH_DrawMenuBarSeparator)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
