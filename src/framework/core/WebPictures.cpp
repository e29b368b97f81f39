/*
 * Recognises picture extensions and web links by their text, and hands out the installed picture
 * service, or one that answers with an empty path while none is set.
 */
#include "framework/core/WebPictures.h"

namespace {

class NoWebPictures : public IWebPictures {
public:
    CString LocalCopy(const CString&, bool) override { return {}; }
};

IWebPictures*& Installed()
{
    static IWebPictures* p = nullptr;
    return p;
}

} // namespace

bool IsPictureFile(const CString& extension)
{
    CString e = extension;
    e.MakeLower();
    for (const char* kind : {".tif", ".gif", ".jpg", ".bmp", ".png"})
        if (e == CString(kind)) return true;
    return false;
}

bool IsWebLink(const CString& link)
{
    // Comparing four characters lets "https" through too.
    return link.Left(4).CompareNoCase(CString("http")) == 0;
}

IWebPictures& WebPictures()
{
    static NoWebPictures none;
    return Installed() ? *Installed() : none;
}

void SetWebPictures(IWebPictures* pictures)
{
    Installed() = pictures;
}
