#pragma once
// The facsimile view: the picture of the score document's facsimile beside
// the score, zoomed, scrolled, panned with the hand, zoomed with a rubber
// band, copied and pasted, printed on one page, saved and added to the
// section's facsimile links. One logical unit is one picture pixel.
#include "document/doc/PellarkDoc.h"
#include "framework/ui/CommandRouter.h"
#include "view/ui/ZoomView.h"

#include <functional>
#include <memory>

class CPLViewerDoc;
class CDC;
class PLDIBSection;
class QPrinter;
class QPrintPreviewDialog;

class CPLView : public CZoomView, public CCmdTarget, public CDocView {
public:
    // Hint of the score document: a new facsimile was loaded.
    static constexpr long kHintFacsimileLoaded = 657;

    // The view registers itself with doc, which must outlive it.
    explicit CPLView(CPellarkDoc* doc, QWidget* parent = nullptr);
    ~CPLView() override;

    CPellarkDoc* GetDocument() const { return m_doc; }
    CPLViewerDoc& GetViewerDocument() const;
    // The picture's size; 10 by 10 without a picture.
    CSize PictureSize() const;

    // What the view asks of its frame: adding a path to the current
    // section's links, collapsing the facsimile row, the context menu.
    struct FrameHooks {
        std::function<void(const CString& path)> addToList;
        std::function<void(bool show)> setRows;
        std::function<void(const QPoint& global)> contextMenu;
        // Makes room for content (the picture at its zoom, in pixels).
        std::function<void(CSize content)> fitFrame;
    };
    void SetFrameHooks(FrameHooks hooks) { m_hooks = std::move(hooks); }
    // Where pictures fetched from web links are kept; "Clear cached image"
    // deletes only inside it.
    static void SetPictureCacheFolder(const CString& folder);

    void OnInitialUpdate();
    void OnUpdate(CDocView* sender, long hint, CObject* hintObject) override;
    // Scale 1, no tool, the zoom mode off.
    void ResetView();
    // Shrinks a picture wider than the window to its width; never enlarges.
    void FitImageWidth();
    // Asks the frame to give the view the picture's size at its zoom.
    void OnFitFrame();
    bool IsZoomMode() const { return m_zoomMode; }
    void OnZoomMode();
    // The picture pixel under the mouse; (-1, -1) off the picture.
    CPoint MousePixel() const { return m_mousePixel; }
    // The picture on one page: fitted to the page's width, or its height
    // when it is tall, at the top left corner. False without a picture.
    bool PrintPicture(CDC& dc);
    void OnFilePrint();
    // The picture's one page in a preview dialog, which the caller runs.
    std::unique_ptr<QPrintPreviewDialog> CreatePrintPreview(QPrinter& printer);
    void OnFilePrintPreview();
    // Shows and prints the picture in shades of grey; the picture itself
    // keeps its colours.
    bool IsGrayScale() const { return m_grayScale; }

    void OnLButtonDown(CPoint point, Qt::KeyboardModifiers mods) override;
    void OnLButtonUp(CPoint point) override;
    void OnMouseMove(CPoint point) override;
    void OnRButtonDown(CPoint point) override;
    void OnMButtonClick();
    // The characters: Esc and Space end a zoom tool, + and - zoom.
    bool OnChar(QChar c);

protected:
    void OnDraw(CDC& dc) override;
    void UpdateCursor() override;
    void OnMButtonDown(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void RegisterCommands();
    bool HasPicture() const;
    void OnCopyPicture();
    void OnPastePicture();
    void OnSaveImage();
    void OnAddImageToList();
    void OnOpenNewFacsimile();
    void OnClearCache();
    void OnGrayScale();
    // The picture as drawn: itself, or its grey copy.
    const PLDIBSection* ShownPicture();
    void OnCloseFacsimile();
    bool HasScrollBar() const;

    CPellarkDoc* m_doc;
    FrameHooks m_hooks;
    int m_dithering = 1;
    bool m_zoomMode = false;
    CPoint m_mousePixel{-1, -1};
    // The hand's drag: where it began and the scroll position then.
    CHandTracker m_hand{*this};
    bool m_grayScale = false;
    // The grey copy and the picture it was made from.
    std::unique_ptr<PLDIBSection> m_gray;
    const PLDIBSection* m_grayOf = nullptr;
    CSize m_graySize;
};
