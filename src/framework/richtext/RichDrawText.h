#pragma once
// Windowless rich text: loads an RTF text, measures the height it needs at a
// width, draws it at a zoom on a transparent background, and breaks it into
// pages that are drawn from the same layout they were counted in.
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

#include <QString>
#include <QTextDocument>

#include <memory>

class CDC;
class QPainter;

class CRichDrawText {
public:
    explicit CRichDrawText(const CString& rtf = CString());
    ~CRichDrawText();
    CRichDrawText(const CRichDrawText&) = delete;
    CRichDrawText& operator=(const CRichDrawText&) = delete;

    // 1 when the text was read, else 0 with the reason in GetLastError().
    // Nothing is shown from a text that could not be read; no message box is
    // raised here because drawing code calls this while painting.
    int SetRTF(const CString& rtf);
    int SetRTFBytes(std::string_view bytes);
    const QString& GetLastError() const { return m_error; }

    // Sets rect.bottom so that the text fits rect's width on a device of the
    // given resolution (the screen's 96 dpi without a device); an empty text
    // gives bottom == top.
    void MeasureHeight(CDC* dc, CRect& rect);
    void MeasureHeight(double dpi, CRect& rect);

    // Draws into rect (device units) at zoom percent: 100 is the text's own
    // size. Wraps at rect's width; a rect with a height clips the text there
    // (measure first to fit it).
    bool Draw(CDC& dc, const CRect& rect, int zoom);
    void Draw(QPainter& painter, const CRect& rect, int zoom, double dpi);

    // Lays the text out in pages of the given size (twips) and returns the
    // page count (0 for an empty text). Drawing a page uses this same layout.
    int Paginate(CSize pageTwips);
    int GetPageCount() const { return m_pages; }
    // The 1-based page a character position was laid out on, 0 if none.
    int PageOfPosition(int pos) const;
    // Draws page (1-based) with its top left at topLeft (device units).
    bool DrawPage(CDC& dc, int page, CPoint topLeft, int zoom);
    void DrawPage(QPainter& painter, int page, CPoint topLeft, int zoom, double dpi);

    QTextDocument& Document() { return *m_doc; }
    const QTextDocument& Document() const { return *m_doc; }
    QString GetPlainText() const;
    bool IsEmpty() const;

private:
    void UseWidth(qreal widthPx);

    std::unique_ptr<QTextDocument> m_doc;
    QString m_error;
    int m_pages = 0;
    QSizeF m_pageSize;
};
