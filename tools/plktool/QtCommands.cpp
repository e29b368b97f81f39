// The module of the commands that draw, lay out text or paint pictures: the
// tool loads it when one of them runs, and with it Qt.
#include "picture/qt/QtPictureClipboard.h"

namespace {

// Metafiles draw through the Qt back end once the module is loaded.
const bool kPictureSupport = (PLInstallQtPictureSupport(), true);

} // namespace
