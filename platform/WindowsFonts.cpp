#include "WindowsFonts.h"

#include <QFont>
#include <QString>

namespace platform {

void InstallWindowsFontStandIns() {
    // Liberation Sans (Debian's fonts-liberation2) has the widths of the Windows sans-serif
    // faces; fontconfig's own choice for an unknown name is wider and clips the captions.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

}  // namespace platform
