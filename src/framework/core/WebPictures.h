#pragma once
// Pictures named by web addresses (facsimile links of a document) reach the
// headless libraries as local files through one interface: the user
// interface installs the one that fetches them; the default fetches nothing.
#include "framework/core/CString.h"

// True for ".tif", ".gif", ".jpg", ".bmp" and ".png", in any case.
bool IsPictureFile(const CString& extension);
// True when link names a web address ("http" first, in any case).
bool IsWebLink(const CString& link);

class IWebPictures {
public:
    virtual ~IWebPictures() = default;
    // The local copy of the picture at url. fetch false only looks for a
    // copy fetched before (drawing never waits on the network); empty when
    // there is none or the fetch failed (the user was told why).
    virtual CString LocalCopy(const CString& url, bool fetch) = 0;
};

// The installed service; never null.
IWebPictures& WebPictures();
// Installs pictures (not owned); null restores the default.
void SetWebPictures(IWebPictures* pictures);
