#pragma once
// One facsimile picture shown beside the score: the decoded bitmap, the
// file it came from, saving it as JPEG or TIFF, and deleting a picture that
// was cached from the web.
#include "framework/core/CString.h"
#include "picture/IProgressNotification.h"

#include <functional>
#include <memory>

class PLDIBSection;

class CPLViewerDoc : public IProgressNotification {
public:
    CPLViewerDoc();
    ~CPLViewerDoc() override;
    CPLViewerDoc(const CPLViewerDoc&) = delete;
    CPLViewerDoc& operator=(const CPLViewerDoc&) = delete;

    // Decodes the file; the decoder's message and false when it cannot.
    bool OnOpenDocument(const CString& path);
    void DeleteContents();
    // Opens the picture and keeps its path.
    bool LoadImage(const CString& path);
    // Asks for a ".jpg" or ".tif" name and writes the picture there; only
    // true-colour pictures can be saved.
    void SaveImage();
    // Deletes the picture when it lies inside the picture cache folder, after
    // the user agreed; says what happened.
    void ClearCachedImage(const CString& cacheFolder);

    void OnProgress(double) override {}

    PLDIBSection* GetBitmap() const { return m_bitmap.get(); }
    const CString& GetImagePath() const { return m_imagePath; }
    const CString& GetPathName() const { return m_pathName; }

private:
    std::unique_ptr<PLDIBSection> m_bitmap;
    CString m_imagePath;
    CString m_pathName;
};
