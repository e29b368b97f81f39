/*
 * Keeps one decoded picture in m_bitmap, together with the path it was opened from. Opening
 * replaces the bitmap; saving encodes the same bitmap to a file the user chooses. LoadImage also
 * records m_imagePath, which ClearCachedImage later uses to decide whether the file lies in the
 * cache folder and may be deleted.
 */
#include "view/pages/PLViewerDoc.h"

#include "framework/core/Prompt.h"
#include "picture/PLAnyPicDecoder.h"
#include "picture/PLTextException.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "picture/encoders/PLPicEncoder.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const CString& s)
{
    return fs::u8path(s.ToUtf8());
}

// Whether p lies inside folder, both made absolute and without "..", on a
// whole folder name (so that "cache2" is not inside "cache").
bool IsInside(const fs::path& p, const fs::path& folder)
{
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(fs::absolute(p, ec), ec),
                   f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec || f.empty()) return false;
    // Compares folder name by folder name: every part of the folder must match, and the path must
    // have something left over, so the folder itself does not count as inside.
    auto fi = f.begin(), ai = a.begin();
    for (; fi != f.end(); ++fi, ++ai) {
        if (fi->empty()) continue; // a trailing separator
        if (ai == a.end() || *ai != *fi) return false;
    }
    return ai != a.end();
}

} // namespace

CPLViewerDoc::CPLViewerDoc() = default;
CPLViewerDoc::~CPLViewerDoc() = default;

void CPLViewerDoc::DeleteContents()
{
    m_bitmap.reset();
}

bool CPLViewerDoc::OnOpenDocument(const CString& path)
{
    // The old picture is dropped before decoding, so a failed open doesn't bring it back;
    // m_pathName changes only on success.
    DeleteContents();
    m_bitmap = std::make_unique<PLDIBSection>();
    try {
        PLAnyPicDecoder decoder;
        decoder.MakeBmpFromFile(path.ToUtf8().c_str(), m_bitmap.get(), 0, this);
    } catch (const PLTextException& e) {
        ShowMessage(CString(e.what()));
        return false;
    }
    // The process's folder stays where it is: paths are kept whole.
    m_pathName = path;
    return true;
}

bool CPLViewerDoc::LoadImage(const CString& path)
{
    if (!OnOpenDocument(path)) return false;
    m_imagePath = path;
    return true;
}

void CPLViewerDoc::SaveImage()
{
    if (!m_bitmap || m_bitmap->IsEmpty()) return;
    // Checked before the file prompt, so the user isn't asked for a name that could not be used.
    if (m_bitmap->GetBitsPerPixel() != 32) {
        ShowMessage(CString("Cannot save non true color files"), CString("Sorry..."));
        return;
    }
    const CString path = Prompt().ChooseFileToSave(CString("Save image"), CString(),
                                                   CString("JPEG File (*.jpg)|*.jpg|TIFF File (*.tif)|*.tif|"));
    if (path.IsEmpty()) return;
    // The file name's ending picks the encoder, not the filter chosen in the prompt. Lower-casing
    // lets PHOTO.JPG match, while photo.jpeg matches neither and gets the message below.
    CString ext = path.Mid(path.ReverseFind(u'.') + 1);
    ext.MakeLower();
    std::unique_ptr<PLPicEncoder> encoder;
    if (ext == "jpg")
        encoder = std::make_unique<PLJPEGEncoder>();
    else if (ext == "tif")
        encoder = std::make_unique<PLTIFFEncoder>();
    if (!encoder) {
        // Saying nothing would pass for a save.
        ShowMessage(CString("The picture was not saved: choose a .jpg or .tif file name for ") + path);
        return;
    }
    try {
        encoder->MakeFileFromBmp(path.ToUtf8().c_str(), m_bitmap.get());
    } catch (const PLTextException& e) {
        ShowMessage(CString(e.what()));
    }
}

void CPLViewerDoc::ClearCachedImage(const CString& cacheFolder)
{
    // The empty checks come first so that IsInside is never given an empty path, which could
    // otherwise resolve to the current folder.
    if (cacheFolder.IsEmpty() || m_imagePath.IsEmpty() || !IsInside(PathOf(m_imagePath), PathOf(cacheFolder))) {
        ShowMessage(CString("File is NOT a cached file"));
        return;
    }
    if (ShowMessage(CString("Delete the cached image ") + m_imagePath + "?", CString(), kPromptYesNo) != kAnswerYes)
        return;
    std::error_code ec;
    // With an error code given, remove doesn't throw. It returns false for a file that is already
    // gone as well as for a failed deletion, so both get the second message. The bitmap in memory
    // is left as it is.
    if (fs::remove(PathOf(m_imagePath), ec))
        ShowMessage(CString::Formatted("Cached image at %s successfully deleted", m_imagePath.ToUtf8().c_str()));
    else
        ShowMessage(CString::Formatted("Unable to delete file %s", m_imagePath.ToUtf8().c_str()));
}
