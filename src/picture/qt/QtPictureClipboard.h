#pragma once
// The system clipboard behind PLWinBmp::CopyToClipboard and
// CreateFromClipboard, and the renderer of enhanced metafiles. Programs call
// PLInstallQtPictureSupport() at start: a static initializer would be lost
// when the linker drops a library nothing else refers to. A Qt GUI
// application must exist when a bitmap is copied, pasted or rendered.
#include "picture/bitmaps/PLWinBmp.h"

class PLQtClipboard : public PLClipboard {
public:
    bool SetDIB(const std::vector<BYTE>& dib) override;
    bool GetDIB(std::vector<BYTE>& dib) override;
};

// The installed instance.
PLQtClipboard& PLQtClipboardInstance();
// Installs the clipboard (again, after a test put another one in its place).
void PLInstallQtClipboard();
// Installs the clipboard and the metafile renderer.
void PLInstallQtPictureSupport();
