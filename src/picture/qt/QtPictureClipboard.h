#pragma once
// The system clipboard behind PLWinBmp::CopyToClipboard and
// CreateFromClipboard. Loading this library installs it; a Qt GUI
// application must exist when a bitmap is copied or pasted.
#include "picture/bitmaps/PLWinBmp.h"

class PLQtClipboard : public PLClipboard {
public:
    bool SetDIB(const std::vector<BYTE>& dib) override;
    bool GetDIB(std::vector<BYTE>& dib) override;
};

// The installed instance.
PLQtClipboard& PLQtClipboardInstance();
// Installs it again (after a test put another one in its place); also a
// reference that keeps a linker from dropping this library.
void PLInstallQtClipboard();
